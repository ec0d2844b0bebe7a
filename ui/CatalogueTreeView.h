#pragma once

#include <functional>

class QMimeData;
#include <QTreeWidget>

// The catalogue tree. It is the only source of its drags, and it owns what a
// drag over it and a drop on it do (the window's handlers), in place of the
// stock internal move, whose rules differ from the catalogue's.
class TCatalogueTree : public QTreeWidget {
public:
    explicit TCatalogueTree(QWidget* parent);

    std::function<void(const QPoint&)> onDragOver;
    std::function<void(const QPoint&)> onDrop;

    // What a drag of the selected node carries: a token of this tree, so that
    // only its own drags are taken, however the events arrive.
    QMimeData* NodeMimeData() const;

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool fromThisTree(const QDropEvent* event) const;
    // Accepts a drag of this tree's own and hands its position to handler;
    // leaves any other drag to the window.
    void takeOwnDrag(QDropEvent* event, const std::function<void(const QPoint&)>& handler);
};
