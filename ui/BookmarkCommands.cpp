#include "ui/BookmarkCommands.h"

#include "store/ItemMarks.h"
#include "store/Transaction.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ItemRec.h"
#include "ui/ListEvents.h"
#include "ui/LockCommands.h"
#include "ui/PopupItems.h"
#include "ui/Prompts.h"
#include "ui/TreeSelection.h"
#include "ui/ViewerCommands.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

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
    events_ = std::make_unique<ListEvents>(
        window, context.catalogue->bookmarks(), BMarkPopupMenj,
        ListHandlers{[this](QTreeWidgetItem* entry) { TreeView2Change(entry); },
                     [this] { TreeView2DblClick(); },
                     [this](const QPoint& pos) { TreeView2MouseDown(pos); },
                     [this](int key) { return TreeView2KeyDown(key); }});
}

BookmarkCommands::~BookmarkCommands() = default;

void BookmarkCommands::AppendBookmark(QTreeWidgetItem* item) {
    const TItemNode* node = AsItemNode(item);
    if (!node)
        return;
    // A deleted item has no row of its own any more: a row with its ID is
    // another item's, and keeps its flag.
    if (node->rec()->CatalogueNode)
        SetBookmark(*context_.store, node->rec()->ID, true);
    context_.catalogue->bookmarks()->addTopLevelItem(
        new TItemNode(node->rec(), node->text(0), node->kind(), false));
}

TItemNode* BookmarkCommands::FindCatalogueNode(const TItemRec& rec) {
    return rec.CatalogueNode;
}

void BookmarkCommands::ShowListedItem(QTreeWidgetItem* entry) {
    const TItemNode* listed = AsItemNode(entry);
    if (!listed)
        return;
    const TItemNode* node = FindCatalogueNode(*listed->rec());
    if (!node) {
        // As showing any item begins: an enlarged picture does not stay enlarged.
        context_.viewer->HideZoomedView();
        Prompts::Box(context_.window, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
        return;
    }
    // Only the nearest locked folder above the item is asked.
    for (QTreeWidgetItem* above = node->parent(); above; above = above->parent()) {
        if (!HasPassword(*AsItemNode(above)->rec()))
            continue;
        if (!locks_.CheckFolderAccess(above)) {
            // The zoomed view goes too, not only the natural-size picture.
            context_.viewer->OldSizeMenuClick();
            context_.viewer->ClearPane();
            return;
        }
        break;
    }
    context_.viewer->ShowItem(listed->rec()->ID);
}

void BookmarkCommands::LocateInCatalogue(QTreeWidgetItem* entry) {
    const TItemNode* listed = AsItemNode(entry);
    TItemNode* node = listed ? FindCatalogueNode(*listed->rec()) : nullptr;
    if (!node)
        return;
    // No tab-change handling: the view menu's mark stays where it is.
    context_.current->MakeCatalogueTabActive();
    node->setExpanded(true);
    TCatalogueTree* tree = context_.catalogue->tree();
    if (!tree->RevealNode(node))
        return;
    tree->setCurrentItem(node);
    tree->scrollToItem(node);
}

void BookmarkCommands::AddBookMarkMenuClick() {
    TItemNode* selected = context_.current->take(ItemRole::Catalogue).node;
    if (selected && !selected->isFolder())
        AppendBookmark(selected);
}

void BookmarkCommands::DelPMenuClick() {
    QTreeWidget* list = context_.catalogue->bookmarks();
    QTreeWidgetItem* entry = SelectedNode(list);
    if (!entry)
        return;
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information,
                      QStringLiteral("确认删除书签吗?")))
        return;
    const TItemNode* listed = AsItemNode(entry);
    if (listed->rec()->CatalogueNode)
        SetBookmark(*context_.store, listed->rec()->ID, false);
    // The entry that takes its place is chosen here and shown once, whatever
    // the view would pick by itself.
    const int row = list->indexOfTopLevelItem(entry);
    QTreeWidgetItem* next = nullptr;
    {
        const QSignalBlocker quiet(list);
        delete entry;
        next = list->topLevelItem(std::min(row, list->topLevelItemCount() - 1));
        list->clearSelection();
        list->setCurrentItem(next);
    }
    if (next)
        TreeView2Change(next);
}

void BookmarkCommands::AllDelPMenuClick() {
    QTreeWidget* list = context_.catalogue->bookmarks();
    if (list->topLevelItemCount() == 0)
        return;
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information,
                      QStringLiteral("确认删除所有书签吗?")))
        return;
    {
        // All flags or none: a failure leaves the rows and the list as they were.
        Transaction transaction(*context_.store);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const TItemNode* listed = AsItemNode(list->topLevelItem(i));
            if (listed->rec()->CatalogueNode)
                SetBookmark(*context_.store, listed->rec()->ID, false);
        }
        transaction.commit();
    }
    list->clear();
}

void BookmarkCommands::ToTreeTabPMenuClick() {
    TreeView2DblClick();
}

void BookmarkCommands::TreeView2DblClick() {
    if (TItemNode* entry = context_.current->of(ItemRole::Bookmark).node)
        LocateInCatalogue(entry);
}

void BookmarkCommands::TreeView2Change(QTreeWidgetItem* entry) {
    if (entry)
        ShowListedItem(entry);
}

void BookmarkCommands::TreeView2MouseDown(const QPoint& pos) {
    QTreeWidget* list = context_.catalogue->bookmarks();
    QTreeWidgetItem* entry = list->itemAt(pos);
    if (entry)
        list->setCurrentItem(entry);
    delItem_->setEnabled(entry != nullptr);
    toTreeItem_->setEnabled(entry != nullptr);
    allDelItem_->setEnabled(true);
}

bool BookmarkCommands::TreeView2KeyDown(int key) {
    if (key != Qt::Key_Delete || !context_.current->of(ItemRole::Bookmark).node)
        return false;
    DelPMenuClick();
    return true;
}
