#pragma once

#include <QObject>

class BookmarkCommands;
class QAction;
class CommandContext;
class QPoint;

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

    // A delete of this many items or more runs on the worker.
    static constexpr size_t LargeDelete = 2000;

private:
    // The tree's context menu offers what applies to the current item.
    void updateCommands();
    // Makes a folder under parent (0: the top level) and selects it.
    void addFolder(qint32 parent, const QString& name);

    CommandContext& context_;
    BookmarkCommands& bookmarks_;
    QAction* newRootPopup_;
    QAction* newSubPopup_;
    QAction* deletePopup_;
    QAction* renamePopup_;
};
