/*
 * Sets folder passwords and decides whether a locked folder may open. The constructor hands the
 * gate question to the catalogue view as askPassword and ties two menu commands to one handler,
 * which changes the current folder's password. Both paths run a dialog, take the typed text out of
 * its boxes and compare it with the password held for the folder.
 */
#include "ui/LockCommands.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "store/StoredPassword.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/LogonUnit.h"
#include "ui/PasswordBox.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/SetupPassUnit.h"

#include <QAction>
#include <QLineEdit>

LockCommands::LockCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("LockCommands"));
    context.catalogue->shown().askPassword = [this](qint32 folder) {
        // False until the question has been answered, so one that ends in an error leaves the
        // folder closed.
        bool allowed = false;
        RunCommand(context_.window, [&] { allowed = TreeView1Expanding(folder); });
        return allowed;
    };
    QWidget* w = context.window;
    const auto lock = [this] { SetPassMenuClick(); };
    AddCommand(w, {"SetPassMenu", "目录加密(&M)...", "给当前目录设置密码", 17}, lock);
    lockPopup_ = AddCommand(w, {"MLPassPMenu", "目录加密...", "目录加密", 17}, lock);
    // Only the popup's item follows the current item here; the other command stays as it is, which
    // is why SetPassMenuClick tests for a folder again.
    connect(context.current, &CurrentItem::changed, this, [this] {
        const ActedOn item = context_.current->of(ItemRole::Catalogue);
        lockPopup_->setEnabled(item && item.folder);
    });
}

void LockCommands::SetPassMenuClick() {
    const ActedOn selected = context_.current->take(ItemRole::Catalogue);
    if (!selected || !selected.folder)
        return;
    CatalogueItems& items = context_.catalogue->items();
    QWidget* parent = context_.window;
    // Declared outside the block because it alone outlives it: the taken passwords and then the
    // dialog are destroyed before the record is written.
    QString stored;
    {
        TPassForm form(parent);
        const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
        // Every box is emptied and wiped however the dialog ended.
        const TakenPassword oldPassword(form.Edit1);
        const TakenPassword newPassword(form.Edit2);
        const TakenPassword confirmation(form.Edit3);
        if (!accepted)
            return;
        // The old password is examined before the confirmation.
        // An unlocked folder's old password is the empty one.
        if (!PasswordMatches(oldPassword.text(), items.records().password(selected.id))) {
            Prompts::Box(parent, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
            return;
        }
        // Two empty boxes are equal as well, so an empty new password passes this test and leaves
        // the folder with the password of an unlocked one.
        if (newPassword.text() != confirmation.text()) {
            Prompts::Box(parent, Prompts::BoxKind::Warning, QStringLiteral("新密码不匹配!"));
            return;
        }
        stored = MakeStoredPassword(newPassword.text());
    }
    // The row first: when it cannot be written, record and icon keep the lock
    // the file still holds.
    items.setPassword(selected.id, stored);
}

bool LockCommands::CheckFolderAccess(qint32 folder) {
    const CatalogueItems& items = context_.catalogue->items();
    if (!items.isLocked(folder))
        return true;
    TLogonForm form(context_.window);
    form.setWindowTitle(QStringLiteral("访问"));
    const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
    // Taken before the answer is looked at, so the box is emptied after Cancel too; the comparison
    // is then skipped.
    const TakenPassword typed(form.Edit1);
    return accepted && items.passwordMatches(folder, typed.text());
}

bool LockCommands::TreeView1Expanding(qint32 folder) {
    return CheckFolderAccess(folder);
}
