#pragma once

#include "ui/Prompts.h"

#include <exception>
#include <new>
#include <QApplication>

// A command that fails is abandoned and its error shown in the standard error
// box; what it did before the failure stays done. Qt carries no exception
// through its event loop, so every command slot runs inside this.
template <class Command> void RunCommand(QWidget* parent, Command&& command) {
    try {
        command();
    } catch (const std::bad_alloc&) {
        Prompts::ErrorBox(parent, QStringLiteral("内存不足，操作没有完成"));
    } catch (const std::exception& e) {
        Prompts::ErrorBox(parent, QString::fromUtf8(e.what()));
    }
}

// The hourglass for a long command, restored also when the command fails.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};
