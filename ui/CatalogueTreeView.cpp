#include "ui/CatalogueTreeView.h"

#include "ui/ItemRec.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>

TCatalogueTree::TCatalogueTree(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    // The window's drag-over handler scrolls near the edges itself. Off, this
    // also stops the view from following its current node: currentChanged does.
    setAutoScroll(false);
    connect(this, &QTreeView::expanded, this, &TCatalogueTree::gateExpanded);
    // Any change of nodes (added, removed, moved, sorted, renamed) makes the order anew.
    const auto changed = [this] {
        orderValid_ = false;
        order_.clear();
    };
    QAbstractItemModel* nodes = model();
    connect(nodes, &QAbstractItemModel::rowsAboutToBeInserted, this, changed);
    connect(nodes, &QAbstractItemModel::rowsAboutToBeRemoved, this, changed);
    connect(nodes, &QAbstractItemModel::rowsAboutToBeMoved, this, changed);
    connect(nodes, &QAbstractItemModel::layoutAboutToBeChanged, this, changed);
    connect(nodes, &QAbstractItemModel::modelAboutToBeReset, this, changed);
    connect(nodes, &QAbstractItemModel::dataChanged, this, changed);
}

TCatalogueTree::~TCatalogueTree() {
    // The model outlives this part of the tree and tells of its nodes going.
    model()->disconnect(this);
}

const std::vector<TCatalogueTree::ListedNode>& TCatalogueTree::nodesInOrder() const {
    if (orderValid_)
        return order_;
    // child() asks the model for a pending sort at every call: cheap once,
    // the larger part of a pass over 100,000 nodes.
    struct Level {
        QTreeWidgetItem* node;
        int next;
    };
    std::vector<Level> stack{{invisibleRootItem(), 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.node->childCount()) {
            stack.pop_back();
            continue;
        }
        QTreeWidgetItem* child = level.node->child(level.next++);
        const TItemNode* node = AsItemNode(child);
        order_.push_back({child, child->text(0), node && node->isFolder()});
        if (child->childCount() > 0)
            stack.push_back({child, 0});
    }
    orderValid_ = true;
    return order_;
}

bool TCatalogueTree::isGuarded(QTreeWidgetItem* item) {
    const TItemNode* node = AsItemNode(item);
    return node && HasPassword(*node->rec());
}

void TCatalogueTree::openUnasked(QTreeWidgetItem* item) {
    const QScopedValueRollback opening(opening_, item);
    item->setExpanded(true);
}

bool TCatalogueTree::openThroughGate(QTreeWidgetItem* item) {
    if (item->isExpanded())
        return true;
    if (isGuarded(item) && (!onExpanding || !onExpanding(item)))
        return false;
    openUnasked(item);
    return item->isExpanded();
}

void TCatalogueTree::gateExpanded(const QModelIndex& index) {
    QTreeWidgetItem* item = itemFromIndex(index);
    if (!item || item == opening_ || !isGuarded(item))
        return;
    collapse(index);
    if (isExpanded(index)) {
        // Inside a whole-tree layout (QTreeView::expandAll) the view does not
        // take a collapse: shut it as soon as that layout is done.
        QMetaObject::invokeMethod(
            this,
            [this, shut = QPersistentModelIndex(index)] {
                if (shut.isValid() && isExpanded(shut))
                    gateExpanded(shut);
            },
            Qt::QueuedConnection);
        return;
    }
    // An empty folder has nothing to show and asks nothing; it stays shut so
    // that what is later moved into it is not shown unasked.
    if (item->childCount() > 0)
        openThroughGate(item);
}

bool TCatalogueTree::RevealNode(QTreeWidgetItem* node) {
    QList<QTreeWidgetItem*> above;
    for (QTreeWidgetItem* parent = node ? node->parent() : nullptr; parent;
         parent = parent->parent())
        above.prepend(parent);
    for (QTreeWidgetItem* folder : above)
        if (!openThroughGate(folder))
            return false;
    return true;
}

void TCatalogueTree::expandAll() {
    // Expanding many nodes one by one lays the view out once, at the end.
    scheduleDelayedItemsLayout();
    QList<QTreeWidgetItem*> pending;
    for (int i = topLevelItemCount() - 1; i >= 0; --i)
        pending.append(topLevelItem(i));
    while (!pending.isEmpty()) {
        QTreeWidgetItem* item = pending.takeLast();
        if (item->childCount() == 0 || !openThroughGate(item))
            continue;
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.append(item->child(i));
    }
}

void TCatalogueTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The stock view opens the folders above the node innermost first and
    // unasked; here they open outermost first through the gate.
    if (!RevealNode(itemFromIndex(index)))
        return;
    QTreeWidget::scrollTo(index, hint);
}

void TCatalogueTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeWidget::currentChanged(current, previous);
    if (!current.isValid() || !isVisible())
        return;
    // A node inside a shut folder (one just moved there) stays hidden: only
    // opening the folder, through its gate, shows it.
    for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
        if (!isExpanded(above))
            return;
    QTreeWidget::scrollTo(current);
}

namespace {
const QString NodeMimeType = QStringLiteral("application/x-vorlamo-catalogue-node");
}

QMimeData* TCatalogueTree::NodeMimeData() const {
    auto* mime = new QMimeData;
    mime->setData(NodeMimeType, QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                                    QByteArray::number(quintptr(this)));
    return mime;
}

QItemSelectionModel::SelectionFlags TCatalogueTree::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const auto command = QTreeWidget::selectionCommand(index, event);
    // A press on empty space or Ctrl on the selected node would leave the
    // picture on screen with nothing selected for the commands to act on.
    if (event && (!index.isValid() || command.testFlag(QItemSelectionModel::Deselect)))
        return QItemSelectionModel::NoUpdate;
    return command;
}

bool TCatalogueTree::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove: {
        // Only the left and right buttons act on the tree.
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const Qt::MouseButtons acting = Qt::LeftButton | Qt::RightButton;
        const Qt::MouseButtons buttons = mouse->type() == QEvent::MouseMove
                                             ? mouse->buttons()
                                             : Qt::MouseButtons(mouse->button());
        if (buttons && !(buttons & acting))
            return true;
        break;
    }
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

void TCatalogueTree::startDrag(Qt::DropActions) {
    // The dragged item is the selected node; the drop handler moves it itself,
    // so nothing is removed here whatever the drag's outcome.
    auto* drag = new QDrag(this);
    drag->setMimeData(NodeMimeData());
    drag->exec(Qt::MoveAction);
}

bool TCatalogueTree::fromThisTree(const QDropEvent* event) const {
    const std::unique_ptr<QMimeData> own(NodeMimeData());
    return event->mimeData()->data(NodeMimeType) == own->data(NodeMimeType);
}

void TCatalogueTree::dragEnterEvent(QDragEnterEvent* event) {
    // Anything else (files from the file manager) is left to the window.
    if (fromThisTree(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCatalogueTree::dragMoveEvent(QDragMoveEvent* event) {
    takeOwnDrag(event, onDragOver);
}

void TCatalogueTree::dropEvent(QDropEvent* event) {
    takeOwnDrag(event, onDrop);
}

void TCatalogueTree::takeOwnDrag(QDropEvent* event,
                                 const std::function<void(const QPoint&)>& handler) {
    if (!fromThisTree(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (handler)
        handler(event->position().toPoint());
}
