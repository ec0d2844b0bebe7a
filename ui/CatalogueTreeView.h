#pragma once

#include <functional>
#include <QTreeWidget>

// The catalogue tree. It is the only source of its drags, and it owns what a
// drag over it and a drop on it do (the window's handlers), in place of the
// stock internal move, whose rules differ from the catalogue's.
class TCatalogueTree : public QTreeWidget {
public:
    explicit TCatalogueTree(QWidget* parent);

    std::function<void(const QPoint&)> onDragOver;
    std::function<void(const QPoint&)> onDrop;

    // The mime type of a node dragged within the tree.
    static QString NodeMimeType();

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool fromThisTree(const QDropEvent* event) const;
};
