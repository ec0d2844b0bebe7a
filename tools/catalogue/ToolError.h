#pragma once

#include "catalogue/maintenance/MaintenanceError.h"

#include <QString>
#include <stdexcept>

// How the tool ends, for scripts: 0 all well, 1 something is wrong with the
// catalogue or the command failed, 2 the command could not run at all (bad
// arguments, wrong password, not a catalogue), 130 interrupted (Ctrl+C).
enum ExitCode : int { ExitOk = 0, ExitProblems = 1, ExitCannotRun = 2, ExitInterrupted = 130 };

// A failure that ends the command with its message (Chinese, for the user)
// and exit code.
class ToolError : public std::runtime_error {
public:
    ToolError(const QString& text, int code)
        : std::runtime_error(text.toStdString()), code_(code) {}
    QString text() const { return QString::fromUtf8(what()); }
    int code() const { return code_; }

private:
    int code_;
};

// The exit code of a maintenance job that ended early.
inline int ExitCodeOf(const MaintenanceError& error) {
    switch (error.kind()) {
    case MaintenanceError::Kind::CannotOpen:
        return ExitCannotRun;
    case MaintenanceError::Kind::Cancelled:
        return ExitInterrupted;
    case MaintenanceError::Kind::Failed:
        break;
    }
    return ExitProblems;
}
