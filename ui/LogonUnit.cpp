/*
 * Builds a small password dialog at fixed pixel positions: the keys picture on the left, the label
 * above the box, and the buttons below, with the keyboard focus in the box.
 */
#include "ui/LogonUnit.h"

#include "ui/Fonts.h"
#include "ui/PasswordBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TLogonForm::TLogonForm(QWidget* parent) : QDialog(parent) {
    SetUpPasswordDialog(*this, "LogonForm", 202, 88);
    setWindowTitle(QStringLiteral("登陆"));

    Image1 = AddKeysPicture(*this, 8, 8);

    Label1 = new QLabel(QStringLiteral("密码:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(SongFont(15));
    Label1->move(72, 8);
    // Follows the text and the font, since both decide the label's size.
    Label1->adjustSize();

    Edit1 = MakePasswordBox(this, "Edit1", 69, 28);
    AddDialogButtons(*this, Button1, Button2, 32, 121, 58);
    Edit1->setFocus();
}
