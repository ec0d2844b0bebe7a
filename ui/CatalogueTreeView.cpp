#include "ui/CatalogueTreeView.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ItemRoles.h"
#include "ui/KindIcons.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace {

// The catalogue's models name an item's kind; the icon is the window's choice.
class KindIconDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->icon = KindIcon(TItemKind(index.data(KindRole).toInt()));
        option->features |= QStyleOptionViewItem::HasDecoration;
    }
};

const QString NodeMimeType = QStringLiteral("application/x-vorlamo-catalogue-node");

} // namespace

TCatalogueTree::TCatalogueTree(QWidget* parent) : QTreeView(parent) {
    setItemDelegate(new KindIconDelegate(this));
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    // The window's drag-over handler scrolls near the edges itself. Off, this
    // also stops the view from following its current item: currentChanged does.
    setAutoScroll(false);
    connect(this, &QTreeView::expanded, this, &TCatalogueTree::gateExpanded);
    connect(this, &QTreeView::collapsed, this, &TCatalogueTree::userCollapsed);
}

void TCatalogueTree::setCatalogue(CatalogueTreeModel* model, CatalogueView& view) {
    model_ = model;
    shown_ = &view;
    setModel(model);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TCatalogueTree::selectionMoved);
    connect(&view, &CatalogueView::folderOpened, this, &TCatalogueTree::followOpened);
    connect(&view, &CatalogueView::folderClosed, this, &TCatalogueTree::followClosed);
    connect(&view, &CatalogueView::currentChanged, this, &TCatalogueTree::followCurrent);
}

CatalogueItems& TCatalogueTree::items() const {
    return model_->items();
}

void TCatalogueTree::gateExpanded(const QModelIndex& index) {
    if (following_)
        return;
    const qint32 id = CatalogueTreeModel::idOf(index);
    CatalogueItems& catalogue = items();
    if (shown().isOpen(id))
        return;
    {
        // Shut before anything is drawn: only the catalogue opens folders.
        const QScopedValueRollback quiet(following_, true);
        collapse(index);
    }
    if (isExpanded(index)) {
        // Inside a whole-tree layout (the stock expandAll) the view does not
        // take a collapse: shut it, and ask, as soon as that layout is done.
        QMetaObject::invokeMethod(
            this,
            [this, shut = QPersistentModelIndex(index)] {
                if (shut.isValid() && isExpanded(shut))
                    gateExpanded(shut);
            },
            Qt::QueuedConnection);
        return;
    }
    // An empty locked folder has nothing to show and asks nothing; it stays
    // shut so that what is later moved into it is not shown unasked.
    if (!catalogue.isLocked(id) || catalogue.records().hasChildren(id))
        shown().openFolder(id);
}

void TCatalogueTree::userCollapsed(const QModelIndex& index) {
    if (!following_)
        shown().closeFolder(CatalogueTreeModel::idOf(index));
}

void TCatalogueTree::selectionMoved() {
    if (following_)
        return;
    const QModelIndex current = currentIndex();
    const bool chosen = current.isValid() && selectionModel()->isSelected(current);
    if (shown().setCurrent(chosen ? CatalogueTreeModel::idOf(current) : 0))
        return;
    // An item inside a shut folder is not made current: the view goes back.
    followCurrent(shown().current());
}

void TCatalogueTree::followOpened(qint32 folder) {
    const QModelIndex at = model_->indexOf(folder);
    if (!at.isValid() || isExpanded(at))
        return;
    const QScopedValueRollback quiet(following_, true);
    expand(at);
}

void TCatalogueTree::followClosed(qint32 folder) {
    const QModelIndex at = model_->indexOf(folder);
    if (!at.isValid() || !isExpanded(at))
        return;
    const QScopedValueRollback quiet(following_, true);
    collapse(at);
}

void TCatalogueTree::followCurrent(qint32 id) {
    const QModelIndex at = id ? model_->indexOf(id) : QModelIndex();
    if (at == currentIndex() && (!at.isValid() || selectionModel()->isSelected(at)))
        return;
    const QScopedValueRollback quiet(following_, true);
    if (at.isValid()) {
        setCurrentIndex(at);
    } else {
        selectionModel()->clearSelection();
        selectionModel()->clearCurrentIndex();
    }
}

void TCatalogueTree::expandAll() {
    // Opening many folders one by one lays the view out once, at the end.
    scheduleDelayedItemsLayout();
    std::vector<qint32> top;
    for (int row = 0; row < model_->rowCount(); ++row)
        top.push_back(CatalogueTreeModel::idOf(model_->index(row, 0)));
    for (const qint32 id : top)
        shown().openAll(id);
}

void TCatalogueTree::scrollTo(const QModelIndex& index, ScrollHint hint) {
    // The stock view opens the folders above the item innermost first and
    // unasked; here they open outermost first through the gate.
    if (index.isValid() && !shown().reveal(CatalogueTreeModel::idOf(index)))
        return;
    QTreeView::scrollTo(index, hint);
}

void TCatalogueTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (!current.isValid() || !isVisible())
        return;
    for (QModelIndex above = current.parent(); above.isValid(); above = above.parent())
        if (!isExpanded(above))
            return;
    QTreeView::scrollTo(current);
}

void TCatalogueTree::keyPressEvent(QKeyEvent* event) {
    // The stock '*' opens the innermost folders first, each asking at once;
    // the catalogue opens them top down, one question at a time.
    // Shift is how most keyboards type it.
    const Qt::KeyboardModifiers typing = Qt::ShiftModifier | Qt::KeypadModifier;
    if (event->key() == Qt::Key_Asterisk && !(event->modifiers() & ~typing)) {
        const QModelIndex current = currentIndex();
        if (current.isValid()) {
            scheduleDelayedItemsLayout();
            shown().openAll(CatalogueTreeModel::idOf(current));
        }
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

QMimeData* TCatalogueTree::NodeMimeData() const {
    auto* mime = new QMimeData;
    mime->setData(NodeMimeType, QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                                    QByteArray::number(quintptr(this)));
    return mime;
}

QItemSelectionModel::SelectionFlags TCatalogueTree::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const auto command = QTreeView::selectionCommand(index, event);
    // A press on empty space or Ctrl on the selected item would leave the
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
    return QTreeView::viewportEvent(event);
}

void TCatalogueTree::startDrag(Qt::DropActions) {
    // The dragged item is the selected one; the drop handler moves it itself,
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
