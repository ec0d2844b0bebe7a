#pragma once

#include <memory>
#include <QObject>

class CommandContext;
class ListEvents;
class LockCommands;
class QAction;
class QMenu;
class QPoint;
class QTreeWidgetItem;
class TItemNode;
struct TItemRec;

// The bookmark list: bookmarking pictures, showing a listed item behind the
// folder lock, locating it in the catalogue, removing entries. Showing and
// locating are shared with the search results.
class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    BookmarkCommands(CommandContext& context, LockCommands& locks);
    ~BookmarkCommands() override;

    // A catalogue node or a search result: bookmarks its item and lists it.
    void AppendBookmark(QTreeWidgetItem* node);
    // The item's node in the catalogue tree: the one node that carries its
    // record, none once the item has been deleted.
    static TItemNode* FindCatalogueNode(const TItemRec& rec);
    // Shows the item of a bookmark entry or search result, after the password
    // of the nearest locked folder above it.
    void ShowListedItem(QTreeWidgetItem* entry);
    void LocateInCatalogue(QTreeWidgetItem* entry);

    void AddBookMarkMenuClick();
    void DelPMenuClick();
    void AllDelPMenuClick();
    void ToTreeTabPMenuClick();
    void TreeView2DblClick();
    void TreeView2Change(QTreeWidgetItem* entry);
    void TreeView2MouseDown(const QPoint& pos);
    bool TreeView2KeyDown(int key);

    QMenu* BMarkPopupMenj;

private:
    CommandContext& context_;
    LockCommands& locks_;
    std::unique_ptr<ListEvents> events_;
    QAction* delItem_;
    QAction* allDelItem_;
    QAction* toTreeItem_;
};
