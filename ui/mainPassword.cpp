// Setting, changing and removing the program password.
#include "catalogue/CatalogueSession.h"
#include "ui/CommandContext.h"
#include "ui/mainUnit.h"
#include "ui/PasswordBox.h"
#include "ui/Prompts.h"
#include "ui/RekeyProgress.h"
#include "ui/RunCommand.h"
#include "ui/SetupPassUnit.h"

#include <memory>
#include <QPointer>

void TForm1::PassMenuClick() {
    if (!session_->isOpen() || session_->work().busy())
        return;
    std::shared_ptr<const TakenPassword> oldPassword;
    std::shared_ptr<const TakenPassword> newPassword;
    {
        TPassForm form(this);
        const bool accepted = Prompts::Exec(form) == QDialog::Accepted;
        // Every box is emptied and wiped however the dialog ended.
        oldPassword = std::make_shared<const TakenPassword>(form.Edit1);
        newPassword = std::make_shared<const TakenPassword>(form.Edit2);
        const TakenPassword confirmation(form.Edit3);
        if (!accepted)
            return;
        // The confirmation is looked at before the old password.
        if (newPassword->text() != confirmation.text()) {
            Prompts::Box(this, Prompts::BoxKind::Warning, QStringLiteral("新密码不匹配!"));
            return;
        }
    }
    // A job of the session, alone on the file: the window's connection is
    // closed until it is done, and the window takes no input meanwhile.
    auto progress = std::make_shared<RekeyProgress>(this);
    auto wait = std::make_shared<WaitCursor>();
    LongWork& work = session_->work();
    connect(progress.get(), &RekeyProgress::cancelRequested, &work, &LongWork::cancel);
    QPointer<RekeyProgress> reporter(progress.get());
    // Only a step the dialog shows goes over to the window.
    auto shown = std::make_shared<int>(-1);
    const auto report = [reporter, shown](qint64 written, qint64 total) {
        const int step = total > 0 ? int(written * 1000 / total) : 0;
        if (step == *shown)
            return;
        *shown = step;
        QMetaObject::invokeMethod(
            reporter,
            [reporter, written, total] {
                if (reporter)
                    reporter->report(written, total);
            },
            Qt::QueuedConnection);
    };
    // The passwords' text, wiped with the boxes' copies once the job lets go.
    session_->changePassword(
        CatalogueSession::Secret(oldPassword, &oldPassword->text()),
        CatalogueSession::Secret(newPassword, &newPassword->text()), report,
        [this, progress, wait](std::exception_ptr failure, CatalogueUnlock::Change change) mutable {
            progress.reset();
            wait.reset();
            RunCommand(this, [&] {
                if (failure)
                    std::rethrow_exception(failure);
                if (change == CatalogueUnlock::Change::WrongPassword) {
                    Prompts::Box(this, Prompts::BoxKind::Error, QStringLiteral("密码不正确!"));
                    return;
                }
                if (change == CatalogueUnlock::Change::Cancelled)
                    return; // the old password stays, as the file does
                Prompts::Box(this, Prompts::BoxKind::Information, QStringLiteral("密码修改成功!"));
            });
        });
}
