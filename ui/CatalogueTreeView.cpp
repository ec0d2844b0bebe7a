#include "ui/CatalogueTreeView.h"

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

QString TCatalogueTree::NodeMimeType() {
    return QStringLiteral("application/x-vorlamo-catalogue-node");
}

void TCatalogueTree::startDrag(Qt::DropActions) {
    // The dragged item is the selected node; the drop handler moves it itself,
    // so nothing is removed here whatever the drag's outcome.
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setData(NodeMimeType(), QByteArray());
    drag->setMimeData(mime);
    drag->exec(Qt::MoveAction);
}

bool TCatalogueTree::fromThisTree(const QDropEvent* event) const {
    return event->source() == this && event->mimeData()->hasFormat(NodeMimeType());
}

void TCatalogueTree::dragEnterEvent(QDragEnterEvent* event) {
    // Anything else (files from the file manager) is left to the window.
    if (fromThisTree(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TCatalogueTree::dragMoveEvent(QDragMoveEvent* event) {
    if (!fromThisTree(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (onDragOver)
        onDragOver(event->position().toPoint());
}

void TCatalogueTree::dropEvent(QDropEvent* event) {
    if (!fromThisTree(event)) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    if (onDrop)
        onDrop(event->position().toPoint());
}
