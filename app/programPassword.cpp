// Setting, changing and removing the program password.
#include "store/ProgramPassword.h"
#include "store/StoredPassword.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"
#include "ui/SetupPassUnit.h"

#include <QLineEdit>

void TForm1::PassMenuClick() {
    if (!ADOConnection1.isOpen())
        return;
    QString oldPassword;
    QString newPassword;
    {
        TPassForm form(this);
        if (Prompts::Exec(form) != QDialog::Accepted)
            return;
        // The confirmation is looked at before the old password.
        if (form.Edit2->text() != form.Edit3->text()) {
            Prompts::Box(this, Prompts::BoxKind::Warning, QStringLiteral("新密码不匹配!"));
            return;
        }
        oldPassword = form.Edit1->text();
        newPassword = form.Edit2->text();
    }
    if (!PasswordMatches(oldPassword, ReadProgramPassword(ADOConnection1))) {
        Prompts::Box(this, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
        return;
    }
    StoreProgramPassword(ADOConnection1, MakeStoredPassword(newPassword));
    Prompts::Box(this, Prompts::BoxKind::Information, QStringLiteral("密码修改成功!"));
}
