#include "ui/LockCommands.h"

#include "store/ItemMarks.h"
#include "store/StoredPassword.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ItemRec.h"
#include "ui/LogonUnit.h"
#include "ui/PasswordBox.h"
#include "ui/Prompts.h"
#include "ui/SetupPassUnit.h"

#include <QLineEdit>

LockCommands::LockCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("LockCommands"));
}

void LockCommands::SetPassMenuClick() {
    TItemNode* selected = context_.current->take(ItemRole::Catalogue).node;
    if (!selected || !selected->isFolder())
        return;
    QWidget* parent = context_.window;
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
        if (!PasswordMatches(oldPassword.text(), selected->rec()->Pass)) {
            Prompts::Box(parent, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
            return;
        }
        if (newPassword.text() != confirmation.text()) {
            Prompts::Box(parent, Prompts::BoxKind::Warning, QStringLiteral("新密码不匹配!"));
            return;
        }
        stored = MakeStoredPassword(newPassword.text());
    }
    // The row first: when it cannot be written, record and icon keep the lock
    // the file still holds.
    TItemRec& rec = *selected->rec();
    SetFolderPassword(*context_.store, rec.ID, stored);
    rec.Pass = stored;
    selected->setKind(stored.isEmpty() ? ikFolder : ikLockedFolder);
}

bool LockCommands::CheckFolderAccess(QTreeWidgetItem* node) {
    const TItemNode* item = AsItemNode(node);
    if (!item || !HasPassword(*item->rec()))
        return true;
    TLogonForm form(context_.window);
    form.setWindowTitle(QStringLiteral("访问"));
    const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
    const TakenPassword typed(form.Edit1);
    return accepted && PasswordMatches(typed.text(), item->rec()->Pass);
}

bool LockCommands::TreeView1Expanding(QTreeWidgetItem* node) {
    return CheckFolderAccess(node);
}
