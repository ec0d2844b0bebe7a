#include "ui/CatalogueTreeView.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>

TCatalogueTree::TCatalogueTree(QWidget* parent) : QTreeWidget(parent) {
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDropIndicatorShown(false);
    // The window's drag-over handler scrolls near the edges itself.
    setAutoScroll(false);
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
