#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QWidget;

// The note editor: one wrapping memo above "确定" and "取消".
class TForm2 : public QDialog {
    Q_OBJECT
public:
    explicit TForm2(QWidget* parent);

    QPlainTextEdit* Memo1;
    QWidget* Panel1;
    QPushButton* Button1;
    QPushButton* Button2;
};
