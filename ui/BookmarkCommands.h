#pragma once

#include "catalogue/ListedItem.h"

#include <memory>
#include <QObject>

class CommandContext;
class ListEvents;
class LockCommands;
class QAction;
class QMenu;
class QPoint;

// The bookmark list: bookmarking pictures, showing a listed item behind the
// folder lock, locating it in the catalogue, removing entries. Showing and
// locating are shared with the search results.
class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    BookmarkCommands(CommandContext& context, LockCommands& locks);
    ~BookmarkCommands() override;

    // A catalogue picture or a search result: bookmarks its item and lists it.
    void AppendBookmark(const ListedItem& entry);
    // Shows the item of a bookmark entry or search result, after the password
    // of the nearest locked folder above it.
    void ShowListedItem(const ListedItem& entry);
    void LocateInCatalogue(const ListedItem& entry);
    // Selects a row of a list, which shows its item without asking for a
    // password: the caller has made sure that every lock above it is open.
    void StepToListed(ListKind list, int row);

    void AddBookMarkMenuClick();
    void DelPMenuClick();
    void AllDelPMenuClick();
    void ToTreeTabPMenuClick();
    void TreeView2DblClick();
    void TreeView2Change(int row);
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
    bool stepping_ = false;
};
