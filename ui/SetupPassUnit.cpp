/*
 * Lays out the password dialog at fixed positions, without a layout. The constructor compares
 * nothing: the three boxes are public, and whoever opens the dialog reads them.
 */
#include "ui/SetupPassUnit.h"

#include "ui/PasswordBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int y) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(71, y);
    // No layout sizes the label, so it must take the size its text needs itself.
    label->adjustSize();
    return label;
}
} // namespace

TPassForm::TPassForm(QWidget* parent) : QDialog(parent) {
    SetUpPasswordDialog(*this, "PassForm", 263, 110);
    setWindowTitle(QStringLiteral("密码设定"));

    Image1 = AddKeysPicture(*this, 8, 16);

    // The rows are 24 pixels apart: 8, 32, 56.
    Label1 = MakeLabel(this, "Label1", QStringLiteral("旧密码:"), 8);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("新密码:"), 32);
    Label3 = MakeLabel(this, "Label3", QStringLiteral("确认密码:"), 56);

    // Made in tab order: old, new, confirmation.
    Edit1 = MakePasswordBox(this, "Edit1", 135, 3);
    Edit2 = MakePasswordBox(this, "Edit2", 135, 27);
    Edit3 = MakePasswordBox(this, "Edit3", 135, 51);
    AddDialogButtons(*this, Button1, Button2, 80, 168, 80);
    Edit1->setFocus();
}
