// Loading and ordering the catalogue tree and the bookmark list.
#include "ui/Catalogue.h"

#include "platform/GbkText.h"
#include "store/ItemRows.h"
#include "ui/CatalogueChildren.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/ItemRec.h"
#include "ui/RunCommand.h"
#include "ui/ViewerCommands.h"

#include <QTreeWidget>
#include <vector>

namespace {

// Suspends a widget's redrawing, resumed also when loading fails.
class UpdatesSuspended {
public:
    explicit UpdatesSuspended(QWidget* widget) : widget_(widget) {
        widget_->setUpdatesEnabled(false);
    }
    ~UpdatesSuspended() { widget_->setUpdatesEnabled(true); }
    UpdatesSuspended(const UpdatesSuspended&) = delete;
    UpdatesSuspended& operator=(const UpdatesSuspended&) = delete;

private:
    QWidget* widget_;
};

} // namespace

Catalogue::Catalogue(CommandContext& context, TCatalogueTree* tree, QTreeWidget* bookmarks)
    : QObject(&context), context_(context), TreeView1(tree), TreeView2(bookmarks) {
    setObjectName(QStringLiteral("Catalogue"));
}

void Catalogue::ReloadTrees() {
    WaitCursor wait;
    // Declared in this order so that the bookmark list is resumed first.
    UpdatesSuspended tree(TreeView1);
    UpdatesSuspended bookmarks(TreeView2);
    TreeView2->clear();
    TreeView1->clear();

    // One pass over the tree's columns, none of the pictures' bytes; the
    // nodes are built detached and handed to the views at once.
    const CatalogueChildren children(ReadCatalogueEntries(*context_.store));
    QList<QTreeWidgetItem*> topLevel;
    QList<QTreeWidgetItem*> marked;
    LoadChildren(0, nullptr, children, topLevel, marked);
    TreeView1->addTopLevelItems(topLevel);
    TreeView2->addTopLevelItems(marked);
    SortTree();
}

void Catalogue::LoadChildren(qint32 parentId, QTreeWidgetItem* parentNode,
                             const CatalogueChildren& children, QList<QTreeWidgetItem*>& topLevel,
                             QList<QTreeWidgetItem*>& bookmarks) {
    // Depth first with a stack of its own: a deeply nested catalogue must not
    // exhaust the call stack. A row's whole subtree is loaded before its next
    // sibling, which gives the bookmark list its order.
    struct Level {
        QTreeWidgetItem* node;
        std::span<const CatalogueEntry> rows;
        size_t next;
    };
    std::vector<Level> stack{{parentNode, children.of(parentId), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.rows.size()) {
            stack.pop_back();
            continue;
        }
        const CatalogueEntry& row = level.rows[level.next++];
        auto rec = std::make_shared<TItemRec>(
            TItemRec{row.id, CutToGbkBytes(row.fname, ItemNameBytes), row.pass});
        auto* node = new TItemNode(rec, rec->Name, row.folder, true);
        if (level.node)
            level.node->addChild(node);
        else
            topLevel.append(node);
        if (row.bmark)
            bookmarks.append(new TItemNode(rec, rec->Name, row.folder, false));
        // The children of ID 0 are the top level: descending there would never end.
        if (row.id != 0)
            stack.push_back({node, children.of(row.id), 0});
    }
}

void Catalogue::SortTree() {
    // Every level, by CompareNodes through the nodes' operator<; a stable sort,
    // so names that compare equal keep the order they were loaded in.
    TreeView1->sortItems(0, Qt::AscendingOrder);
}

void Catalogue::TreeView1Change(QTreeWidgetItem* node) {
    if (const TItemNode* item = AsItemNode(node))
        context_.viewer->ShowItem(item->rec()->ID);
}

TItemNode* Catalogue::AppendItemNode(QTreeWidgetItem* parent, const QString& name,
                                     const QString& text, TItemKind kind) {
    return AppendItemNode(parent, NextItemId(*context_.store), name, text, kind);
}

TItemNode* Catalogue::AppendItemNode(QTreeWidgetItem* parent, qint32 id, const QString& name,
                                     const QString& text, TItemKind kind) {
    auto rec = std::make_shared<TItemRec>(TItemRec{id, CutToGbkBytes(name, ItemNameBytes), {}});
    auto* node = new TItemNode(std::move(rec), text, kind, true);
    if (parent)
        parent->addChild(node);
    else
        TreeView1->addTopLevelItem(node);
    return node;
}

TItemNode* Catalogue::AddItem(QTreeWidgetItem* parent, const QString& name, const QString& text,
                              TItemKind kind,
                              const std::function<void(const TItemNode*)>& writeRow) {
    TItemNode* node = AppendItemNode(parent, name, text, kind);
    try {
        writeRow(node);
    } catch (...) {
        delete node;
        throw;
    }
    return node;
}

void Catalogue::SelectCatalogueNode(QTreeWidgetItem* node) {
    // The folders above open first, a locked one only with its password; a
    // node that stays hidden is not selected, so it is not shown either.
    if (!TreeView1->RevealNode(node))
        return;
    TreeView1->setCurrentItem(node);
    TreeView1->scrollToItem(node);
}
