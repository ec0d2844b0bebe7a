#pragma once

#include <QObject>

class BookmarkCommands;
class CommandContext;
class QPoint;
class QTreeWidgetItem;
class TItemNode;

// Folder editing: new folders, rename, delete, and moving by dragging.
class FolderCommands : public QObject {
    Q_OBJECT
public:
    // Delete on the bookmark tab is the bookmark list's own.
    FolderCommands(CommandContext& context, BookmarkCommands& bookmarks);

    void PFolderMenuClick();
    void SFolderMenuClick();
    void RenameMenuClick();
    void DelMenuClick();
    void TreeView1DragOver(const QPoint& pos);
    void TreeView1DragDrop(const QPoint& pos);

    // The row of a new folder node, its note its name.
    void AddFolderRow(qint32 parentId, const TItemNode* node);
    // Deletes the rows of everything below node, deepest first.
    void DeleteChildRows(QTreeWidgetItem* node);

private:
    CommandContext& context_;
    BookmarkCommands& bookmarks_;
};
