#pragma once

#include "ui/AviUnit.h"
#include "ui/RunCommand.h"

#include <QPointer>
#include <QString>

class CommandContext;
class QWidget;

// A long command's progress dialog, hourglass and tree update bracket, from
// the start of its work to its end, however it ends. The dialog is modal to
// the window: while the work runs on the worker, its Cancel is the only thing
// that can be pressed, so no other command writes meanwhile.
class WorkProgress {
public:
    // cancellable: whether the dialog offers Cancel.
    WorkProgress(CommandContext& context, const QString& caption, bool cancellable = true);
    ~WorkProgress();
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

private:
    WaitCursor wait_;
    // Either may go first when the window closes while the work runs.
    QPointer<QWidget> tree_;
    QPointer<TAviForm> dialog_;
};
