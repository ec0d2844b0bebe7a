#pragma once

#include "catalogue/maintenance/LockedFolders.h"

#include <QString>

// Where typed passwords come from: the terminal, without echo, or one line
// each from standard input (--password-stdin). Never from an argument or the
// environment, where other users and logs could read them.
class Passwords {
public:
    explicit Passwords(bool fromStdin) : fromStdin_(fromStdin) {}
    // The next password; prompt names what it is for. Throws ToolError when
    // there is no terminal to ask on, standard input has ended, or on Ctrl+C.
    QString ask(const QString& prompt);

private:
    bool fromStdin_;
};

// Locked folders' passwords asked through passwords; when none can be had
// (no terminal, input ended) the folder is left out and the rest goes on.
LockedFolders::AskPassword FolderPasswords(Passwords& passwords);
