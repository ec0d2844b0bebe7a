// Setting, changing and removing the program password.
#include "store/ProgramPassword.h"
#include "store/CatalogueKey.h"
#include "store/KeyHeader.h"
#include "store/Rekey.h"
#include "store/StoredPassword.h"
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
    if (!PasswordMatches(oldPassword->text(), ReadProgramPassword(ADOConnection1))) {
        Prompts::Box(this, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
        return;
    }
    StoreAndRekey(newPassword->text(), MakeStoredPassword(newPassword->text()));
    Prompts::Box(this, Prompts::BoxKind::Information, QStringLiteral("密码修改成功!"));
}

// The file follows the password: keyed from the new one, or from the build
// key when the password is removed. The new PassW value is written into the
// re-keyed copy before it replaces the file, so that a crash leaves the old
// key with the old password or the new key with the new one, never a mix.
void TForm1::StoreAndRekey(const QString& newPassword, const QString& stored) {
    if (newPassword.isEmpty() && !ADOConnection1.keyedByPassword()) {
        // Already under the build key: only the stored value changes.
        StoreProgramPassword(ADOConnection1, stored);
        return;
    }
    WaitCursor wait;
    const CatalogueKey key = newPassword.isEmpty()
                                 ? CatalogueKey::Build()
                                 : CatalogueKey::FromPassword(newPassword, KeyHeader::Fresh());
    RekeyProgress progress(this);
    RekeyHooks hooks;
    hooks.progress = [&](qint64 written, qint64 total) { progress.report(written, total); };
    hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
    RekeyCatalogue(ADOConnection1, key, hooks);
}
