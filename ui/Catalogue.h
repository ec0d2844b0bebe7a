#pragma once

#include "catalogue/ListedItem.h"

#include <QObject>
#include <QString>

class CatalogueItems;
class CatalogueView;
class CatalogueTreeModel;
class CommandContext;
class ListedItemsModel;
class QTreeView;
class TCatalogueTree;

// The catalogue in the window: the items in memory and the three lists
// (catalogue tree, bookmark list, search results) as views over them.
class Catalogue : public QObject {
    Q_OBJECT
public:
    Catalogue(CommandContext& context, TCatalogueTree* tree, QTreeView* bookmarks,
              QTreeView* results);

    CatalogueItems& items() const { return *items_; }
    // What the window shows of the items: open folders, the current item.
    CatalogueView& shown() const { return *shown_; }
    CatalogueTreeModel& model() const { return *treeModel_; }
    TCatalogueTree* tree() const { return TreeView1; }
    // The view of a list: the bookmark list or the search results.
    QTreeView* view(ListKind list) const;
    ListedItemsModel& listModel(ListKind list) const;

    // Loads the catalogue afresh from the store.
    void ReloadTrees();
    // Orders every level again.
    void SortTree();
    // The catalogue's current item changed: it is shown (nothing: the pane is emptied).
    void TreeView1Change(qint32 id);
    // Selects an item as a command does: the folders above open through the
    // gate, and the item becomes current and is shown. An item that stays
    // hidden is not selected.
    void SelectCatalogueNode(qint32 id);

private:
    CommandContext& context_;
    CatalogueItems* items_;
    CatalogueView* shown_;
    CatalogueTreeModel* treeModel_;
    ListedItemsModel* lists_[2];
    TCatalogueTree* TreeView1;
    QTreeView* listViews_[2];
    QString failureToShow_;
};
