// Setting, changing and removing the program password.
#include "store/CatalogueUnlock.h"
#include "ui/mainUnit.h"
#include "ui/PasswordBox.h"
#include "ui/Prompts.h"
#include "ui/RekeyProgress.h"
#include "ui/RunCommand.h"
#include "ui/SetupPassUnit.h"

#include <optional>

void TForm1::PassMenuClick() {
    if (!ADOConnection1.isOpen())
        return;
    std::optional<TakenPassword> oldPassword;
    std::optional<TakenPassword> newPassword;
    {
        TPassForm form(this);
        const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
        // Every box is emptied and wiped however the dialog ended.
        oldPassword.emplace(form.Edit1);
        newPassword.emplace(form.Edit2);
        const TakenPassword confirmation(form.Edit3);
        if (!accepted)
            return;
        // The confirmation is looked at before the old password.
        if (newPassword->text() != confirmation.text()) {
            Prompts::Box(this, Prompts::BoxKind::Warning, QStringLiteral("新密码不匹配!"));
            return;
        }
    }
    // The progress dialog and the wait cursor come with the re-keying, if any.
    std::optional<WaitCursor> wait;
    std::optional<RekeyProgress> progress;
    const auto report = [&](qint64 written, qint64 total) {
        if (!progress) {
            wait.emplace();
            progress.emplace(this);
        }
        progress->report(written, total);
    };
    const CatalogueUnlock::Change change =
        unlock_.changePassword(oldPassword->text(), newPassword->text(), report);
    progress.reset();
    wait.reset();
    if (change == CatalogueUnlock::Change::WrongPassword) {
        Prompts::Box(this, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
        return;
    }
    if (change == CatalogueUnlock::Change::Cancelled)
        return; // the old password stays, as the file does
    Prompts::Box(this, Prompts::BoxKind::Information, QStringLiteral("密码修改成功!"));
}
