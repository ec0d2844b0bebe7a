#pragma once

#include <QString>

class Output;
class Passwords;

// What every command is given: the parsed command line and where its
// results and passwords go.
struct CommandContext {
    Output& out;
    Passwords& passwords;
    QString catalogue; // the catalogue's path, the default filled in
    QString target;    // DEST of backup and export, BACKUP of restore
    bool force = false;
    bool unlock = false;
    QString folder; // export's --folder
};

// Each returns the exit code (ToolError.h); failures that end it early throw ToolError.
int RunCheck(const CommandContext& context);
int RunBackup(const CommandContext& context);
int RunExport(const CommandContext& context);
int RunRestore(const CommandContext& context);
int RunDuplicates(const CommandContext& context);
int RunCompact(const CommandContext& context);
