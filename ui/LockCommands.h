#pragma once

#include <QObject>

class CommandContext;
class QAction;

// Folder locks: setting, changing and removing a folder's password, and the
// question the catalogue's gate asks before a locked folder opens.
class LockCommands : public QObject {
    Q_OBJECT
public:
    // Becomes the catalogue's gate question.
    explicit LockCommands(CommandContext& context);

    // The lock command on the catalogue's current folder.
    void SetPassMenuClick();
    // True when the folder may open: at once for a folder without a password,
    // otherwise only when its password has just been typed into "访问".
    bool CheckFolderAccess(qint32 folder);
    // The catalogue tree's expansion gate.
    bool TreeView1Expanding(qint32 folder);

private:
    CommandContext& context_;
    QAction* lockPopup_;
};
