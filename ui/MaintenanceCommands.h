#pragma once

#include <QObject>

class CommandContext;

// The whole catalogue from the 文件 menu: a backup copy, the check and the
// export of the tree as files, each the maintenance library's work (as the
// catalogue tool does it) on the worker, with the import's progress dialog
// and Cancel. While one runs the dialog, modal to the window, keeps every
// other command out; the window's own connection stays open, so the window
// goes on showing and making thumbnails meanwhile.
class MaintenanceCommands : public QObject {
    Q_OBJECT
public:
    explicit MaintenanceCommands(CommandContext& context);

    void BackupMenuClick();
    void CheckMenuClick();
    void ExportTreeMenuClick();

private:
    CommandContext& context_;
};
