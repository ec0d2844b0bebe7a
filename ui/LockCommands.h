#pragma once

#include <QObject>

class CommandContext;
class QTreeWidgetItem;

// Folder locks: setting, changing and removing a folder's password, and the
// gate asked before a folder with a password opens in the catalogue tree.
class LockCommands : public QObject {
    Q_OBJECT
public:
    explicit LockCommands(CommandContext& context);

    // The lock command on the catalogue's selected node.
    void SetPassMenuClick();
    // True when the node may open: at once for a node without a password,
    // otherwise only when its password has just been typed into "访问".
    bool CheckFolderAccess(QTreeWidgetItem* node);
    // The catalogue tree's expansion gate.
    bool TreeView1Expanding(QTreeWidgetItem* node);

private:
    CommandContext& context_;
};
