#pragma once

#include "store/ItemKind.h"

#include <functional>
#include <QList>
#include <QObject>

class CatalogueChildren;
class CommandContext;
class QString;
class QTreeWidget;
class QTreeWidgetItem;
class TCatalogueTree;
class TItemNode;

// The catalogue tree and the bookmark list as nodes: loading them from the
// store, their order, and new nodes.
class Catalogue : public QObject {
    Q_OBJECT
public:
    Catalogue(CommandContext& context, TCatalogueTree* tree, QTreeWidget* bookmarks);

    TCatalogueTree* tree() const { return TreeView1; }
    QTreeWidget* bookmarks() const { return TreeView2; }

    // Loads both trees afresh from the store.
    void ReloadTrees();
    void SortTree();
    // Selecting a node shows its item.
    void TreeView1Change(QTreeWidgetItem* node);
    // Makes a new item's record (ID from NextItemId, name cut to 50 GBK bytes)
    // and appends its node, with the given text, as the last child of parent
    // (the last top-level node when parent is null).
    TItemNode* AppendItemNode(QTreeWidgetItem* parent, const QString& name, const QString& text,
                              TItemKind kind);
    // The same for an item whose ID is already taken (the import's).
    TItemNode* AppendItemNode(QTreeWidgetItem* parent, qint32 id, const QString& name,
                              const QString& text, TItemKind kind);
    // AppendItemNode, then writeRow(node); when the write fails the node goes
    // again before the error travels on, so no node is left without a row and
    // the next item's ID is never one a node already holds.
    TItemNode* AddItem(QTreeWidgetItem* parent, const QString& name, const QString& text,
                       TItemKind kind, const std::function<void(const TItemNode*)>& writeRow);
    // Selects a node as a command does: the tree opens its parents to show
    // it, and the selection shows its item.
    void SelectCatalogueNode(QTreeWidgetItem* node);

private:
    // Adds the children of parentId, and their subtrees depth first, under
    // parentNode (the top level when null), bookmarks to the bookmark list.
    void LoadChildren(qint32 parentId, QTreeWidgetItem* parentNode,
                      const CatalogueChildren& children, QList<QTreeWidgetItem*>& topLevel,
                      QList<QTreeWidgetItem*>& bookmarks);

    CommandContext& context_;
    TCatalogueTree* TreeView1;
    QTreeWidget* TreeView2;
};
