#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Setting a password: old, new and confirmation boxes of at most 20 GBK bytes.
class TPassForm : public QDialog {
public:
    explicit TPassForm(QWidget* parent);

    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* Edit1; // old password
    QLineEdit* Edit2; // new password
    QLineEdit* Edit3; // confirmation
    QPushButton* Button1;
    QPushButton* Button2;
};
