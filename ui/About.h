#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The About box: the embossed title, version, author and the maker's links.
class TAboutBox : public QDialog {
public:
    explicit TAboutBox(QWidget* parent);

    void Label3Click();
    void lbl1Click();

    QWidget* Panel1;
    QLabel* ProductName;
    QLabel* Label1;
    QLabel* Version;
    QLabel* lbl2;
    QLabel* Label3;
    QLabel* lbl1;
    QPushButton* OKButton;
};
