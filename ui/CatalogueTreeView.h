#pragma once

#include <functional>
#include <vector>

class QMimeData;
#include <QTreeWidget>

// The catalogue tree. It is the only source of its drags, and it owns what a
// drag over it and a drop on it do (the window's handlers), in place of the
// stock internal move, whose rules differ from the catalogue's.
//
// A folder with a password opens only when onExpanding (the window's
// expansion handler) allows it, whichever way it is asked to open: the expand
// button, a double-click, the keys, expandAll, setExpanded, scrolling to or
// revealing a node inside it.
class TCatalogueTree : public QTreeWidget {
public:
    explicit TCatalogueTree(QWidget* parent);
    ~TCatalogueTree() override;

    std::function<void(const QPoint&)> onDragOver;
    std::function<void(const QPoint&)> onDrop;
    // Asked before a folder with a password opens; true lets it open.
    std::function<bool(QTreeWidgetItem*)> onExpanding;

    // Opens the collapsed folders above node, outermost first, each through
    // the gate. Returns false, leaving the rest shut, when one stays shut.
    bool RevealNode(QTreeWidgetItem* node);
    // Every folder opens, top down; a folder that stays shut keeps everything
    // inside it shut. Hides QTreeView::expandAll, which would open them unasked.
    void expandAll();
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // A node with what a pass over all of them reads, side by side in one
    // array (a walk through 100,000 scattered nodes costs more than the pass).
    struct ListedNode {
        QTreeWidgetItem* node;
        QString text;
        bool folder;
    };
    // Every node, collapsed or not, top to bottom of the fully expanded tree
    // (the order of absolute indexes). Made again after any change of the
    // tree's nodes, their order or their texts.
    const std::vector<ListedNode>& nodesInOrder() const;

    // What a drag of the selected node carries: a token of this tree, so that
    // only its own drags are taken, however the events arrive.
    QMimeData* NodeMimeData() const;

protected:
    // Only a click on a node selects; nothing clears the selection.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    bool viewportEvent(QEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The current node is always scrolled into view, keys and commands alike.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // Runs after the view has opened a node: a folder with a password is shut
    // again before anything is drawn, and reopened only if the gate allows.
    void gateExpanded(const QModelIndex& index);
    // Asks the gate for a shut folder and opens it when allowed.
    bool openThroughGate(QTreeWidgetItem* item);
    void openUnasked(QTreeWidgetItem* item);
    static bool isGuarded(QTreeWidgetItem* item);
    // The folder being opened with the gate's consent.
    QTreeWidgetItem* opening_ = nullptr;
    mutable std::vector<ListedNode> order_;
    mutable bool orderValid_ = false;

    bool fromThisTree(const QDropEvent* event) const;
    // Accepts a drag of this tree's own and hands its position to handler;
    // leaves any other drag to the window.
    void takeOwnDrag(QDropEvent* event, const std::function<void(const QPoint&)>& handler);
};
