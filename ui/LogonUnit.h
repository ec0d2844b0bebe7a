#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// The sign-in dialog: one password box of at most 20 GBK bytes.
class TLogonForm : public QDialog {
public:
    explicit TLogonForm(QWidget* parent);

    QLabel* Image1;
    QLabel* Label1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;
};
