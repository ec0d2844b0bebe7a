/*
 * Runs the bookmark list: adding and deleting entries, showing the chosen one and finding it in
 * the catalogue tree. The list's events arrive through handlers given to ListEvents, and the menu
 * items call the same methods. Selecting a row leads to ShowListedItem, which looks up the item,
 * settles whether a locked folder allows it and then drives the viewer. StepToListed takes the
 * same path with a flag set, so that stepping does not ask for a password.
 */
#include "ui/BookmarkCommands.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/FolderPictures.h"
#include "catalogue/ListedItemsModel.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ListEvents.h"
#include "ui/LockCommands.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

#include <QAction>
#include <QMenu>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTreeView>

BookmarkCommands::BookmarkCommands(CommandContext& context, LockCommands& locks)
    : QObject(&context), context_(context), locks_(locks) {
    setObjectName(QStringLiteral("BookmarkCommands"));
    QWidget* window = context.window;
    BMarkPopupMenj = new QMenu(window);
    BMarkPopupMenj->setObjectName(QStringLiteral("BMarkPopupMenj"));
    delItem_ = AddPopupItem(BMarkPopupMenj, window, "DelPMenu", QStringLiteral("删除书签..."), 14,
                            [this] { DelPMenuClick(); });
    allDelItem_ = AddPopupItem(BMarkPopupMenj, window, "AllDelPMenu", QStringLiteral("全部删除..."),
                               25, [this] { AllDelPMenuClick(); });
    AddPopupSeparator(BMarkPopupMenj, "N13");
    toTreeItem_ = AddPopupItem(BMarkPopupMenj, window, "ToTreeTabPMenu", QStringLiteral("转到目录"),
                               19, [this] { ToTreeTabPMenuClick(); });
    // Made after the popup menu and the items in it, which the handlers use.
    events_ = std::make_unique<ListEvents>(
        window, context.catalogue->view(ListKind::Bookmarks), BMarkPopupMenj,
        ListHandlers{[this](int row) { TreeView2Change(row); }, [this] { TreeView2DblClick(); },
                     [this](const QPoint& pos) { TreeView2MouseDown(pos); },
                     [this](int key) { return TreeView2KeyDown(key); }});
    // Both commands share this handler, which checks the selection itself; only the popup one is
    // greyed out for folders.
    const auto bookmark = [this] { AddBookMarkMenuClick(); };
    AddCommand(window, {"AddBookMarkMenu", "添加到书签", "将当前图片添加到书签", 22}, bookmark);
    QAction* popup = AddCommand(window, {"BMPMenu", "添加到书签", "添加到书签", 22}, bookmark);
    connect(context.current, &CurrentItem::changed, this, [this, popup] {
        const ActedOn item = context_.current->of(ItemRole::Catalogue);
        popup->setEnabled(item && !item.folder);
    });
}

// Defined here, where ListEvents is a complete type, as unique_ptr needs in order to delete it.
BookmarkCommands::~BookmarkCommands() = default;

void BookmarkCommands::AppendBookmark(const ListedItem& entry) {
    context_.catalogue->items().addBookmark(entry);
}

// Takes any listed item, not only a bookmark. An id of 0 means the entry leads to no item in the
// catalogue.
void BookmarkCommands::ShowListedItem(const ListedItem& entry) {
    CatalogueItems& items = context_.catalogue->items();
    const qint32 id = items.itemOf(entry);
    if (!id) {
        // As showing any item begins: an enlarged picture does not stay enlarged.
        context_.viewer->HideZoomedView();
        Prompts::Box(context_.window, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
        return;
    }
    // Only the nearest locked folder above the item is asked; never while
    // stepping through the list, which passes over what would ask.
    const qint32 lock = items.lockAbove(id);
    // No lock above the item (0) shows it at once. Otherwise stepping only tests whether the item
    // is open to view, while a direct choice goes through CheckFolderAccess, which may ask.
    const bool shows = !lock || (stepping_ ? OpenToView(context_.catalogue->shown(), id)
                                           : locks_.CheckFolderAccess(lock));
    if (!shows) {
        // The zoomed view goes too, not only the natural-size picture.
        context_.viewer->ShowNaturalSize();
        context_.viewer->ClearPane();
        return;
    }
    context_.viewer->ShowItem(id);
}

// An entry whose item cannot be found is passed over without a message, and the tab does not
// change.
void BookmarkCommands::LocateInCatalogue(const ListedItem& entry) {
    const qint32 id = context_.catalogue->items().itemOf(entry);
    if (!id)
        return;
    // No tab-change handling: the view menu's mark stays where it is.
    context_.current->MakeCatalogueTabActive();
    context_.catalogue->SelectCatalogueNode(id);
}

// A row outside the list gives an invalid index and changes nothing, so a caller may step past
// either end.
void BookmarkCommands::StepToListed(ListKind list, int row) {
    QTreeView* view = context_.catalogue->view(list);
    const QModelIndex entry = view->model()->index(row, 0);
    if (!entry.isValid())
        return;
    // Must be set before the current row changes, because the handlers which that sets off read it
    // in ShowListedItem. The former value returns on leaving, even by an exception.
    const QScopedValueRollback<bool> stepping(stepping_, true);
    view->setCurrentIndex(entry);
    view->scrollTo(entry);
}

void BookmarkCommands::AddBookMarkMenuClick() {
    // Folders cannot be bookmarked; with one selected, or nothing, the command does nothing.
    const ActedOn selected = context_.current->take(ItemRole::Catalogue);
    if (selected && !selected.folder)
        context_.catalogue->items().addBookmark(selected.id);
}

void BookmarkCommands::DelPMenuClick() {
    // The row is negative when no bookmark is selected.
    const int row = context_.current->selected(Tab::Bookmarks).row;
    if (row < 0)
        return;
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information,
                      QStringLiteral("确认删除书签吗?")))
        return;
    // The entry that takes its place is chosen here and shown once, after the
    // entry has gone, whatever the view would pick by itself.
    CatalogueItems& items = context_.catalogue->items();
    QTreeView* list = context_.catalogue->view(ListKind::Bookmarks);
    int next = -1;
    {
        // Keeps the view's reactions to the clearing, the removal and the new choice from showing
        // pictures in between. It must end before TreeView2Change below, so that what follows from
        // showing the entry is signalled again.
        const QSignalBlocker quiet(list->selectionModel());
        list->selectionModel()->clear();
        items.removeBookmark(row);
        const int count = int(items.listed(ListKind::Bookmarks).size());
        if (count > 0) {
            // The entry that moved up into the gap, or the new last one: of 5 bookmarks, deleting
            // row 1 selects row 1 again, and deleting row 4 leaves 4 and selects row 3.
            next = std::min(row, count - 1);
            list->setCurrentIndex(list->model()->index(next, 0));
        }
    }
    // The view heard nothing of the new selection while signals were blocked, so it is repainted
    // by hand.
    list->viewport()->update();
    // Called directly, since the blocked selection change did not do it. With the last bookmark
    // gone, next is still -1 and nothing is shown.
    if (next >= 0)
        TreeView2Change(next);
}

void BookmarkCommands::AllDelPMenuClick() {
    CatalogueItems& items = context_.catalogue->items();
    // An empty list ends here, before the question; the menu item itself stays enabled.
    if (items.listed(ListKind::Bookmarks).empty())
        return;
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information,
                      QStringLiteral("确认删除所有书签吗?")))
        return;
    items.removeAllBookmarks();
}

void BookmarkCommands::ToTreeTabPMenuClick() {
    TreeView2DblClick();
}

void BookmarkCommands::TreeView2DblClick() {
    // Works on a copy of the entry, so that a change to the list on the way cannot leave a
    // dangling reference.
    if (const ListedItem* entry = context_.current->selectedEntry(Tab::Bookmarks))
        LocateInCatalogue(ListedItem(*entry));
}

void BookmarkCommands::TreeView2Change(int row) {
    const std::vector<ListedItem>& entries =
        context_.catalogue->items().listed(ListKind::Bookmarks);
    // The row is checked against the list as it is now, since a view may report -1 or a row
    // already gone. The entry is copied for the same reason as in TreeView2DblClick.
    if (row >= 0 && size_t(row) < entries.size())
        ShowListedItem(ListedItem(entries[size_t(row)]));
}

// Makes the row under the pointer current before the menu is used, so that its commands act on
// that row and not on an earlier selection. On empty space the selection stays, but the items for
// a single entry are greyed out.
void BookmarkCommands::TreeView2MouseDown(const QPoint& pos) {
    QTreeView* list = context_.catalogue->view(ListKind::Bookmarks);
    const QModelIndex entry = list->indexAt(pos);
    if (entry.isValid())
        list->setCurrentIndex(entry);
    delItem_->setEnabled(entry.isValid());
    toTreeItem_->setEnabled(entry.isValid());
    allDelItem_->setEnabled(true);
}

// True means the key was used up, even if the user then answers no; other keys, or Delete with no
// bookmark to act on, are left to the view.
bool BookmarkCommands::TreeView2KeyDown(int key) {
    if (key != Qt::Key_Delete || !context_.current->of(ItemRole::Bookmark))
        return false;
    DelPMenuClick();
    return true;
}
