#pragma once

#include <functional>
#include <QTreeView>

class CatalogueItems;
class CatalogueView;
class CatalogueTreeModel;
class QMimeData;

// The catalogue tree: a view over the catalogue's tree model. Which folders
// are open and which item is current are the catalogue's; the view shows
// them and hands the user's changes to it.
//
// A folder opens only through the catalogue's gate (CatalogueView::openFolder,
// which asks for a locked folder's password), whichever way it is asked to
// open: the expander, a double-click, the keys (Right, +, *), expandAll,
// setExpanded, scrolling to an item inside it, a drop, a command.
//
// It is the only source of its drags, and it owns what a drag over it and a
// drop on it do (the window's handlers), in place of the stock internal move,
// whose rules differ from the catalogue's.
class TCatalogueTree : public QTreeView {
public:
    explicit TCatalogueTree(QWidget* parent);

    // Puts the view over the catalogue's tree model, which outlives it.
    // view: what the window shows of the model's items (open folders, current item).
    void setCatalogue(CatalogueTreeModel* model, CatalogueView& view);
    CatalogueTreeModel* catalogueModel() const { return model_; }
    CatalogueItems& items() const;
    CatalogueView& shown() const { return *shown_; }

    std::function<void(const QPoint&)> onDragOver;
    std::function<void(const QPoint&)> onDrop;

    // Every folder opens, top down and one question at a time; a folder that
    // stays shut keeps everything inside it shut. Hides QTreeView::expandAll,
    // which would open them unasked.
    void expandAll();
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // What a drag of the selected item carries: a token of this tree, so that
    // only its own drags are taken, however the events arrive.
    QMimeData* NodeMimeData() const;

protected:
    // Only a click on an item selects; nothing clears the selection.
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
    bool viewportEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The current item is always scrolled into view, keys and commands alike.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    // The view opened a folder: shut again at once unless the catalogue has
    // it open, and opened once the gate allows.
    void gateExpanded(const QModelIndex& index);
    void userCollapsed(const QModelIndex& index);
    // The selection moved: the selected current item becomes the catalogue's.
    void selectionMoved();
    // The catalogue's side changed: the view follows without handing it back.
    void followOpened(qint32 folder);
    void followClosed(qint32 folder);
    void followCurrent(qint32 id);

    bool fromThisTree(const QDropEvent* event) const;
    // Accepts a drag of this tree's own and hands its position to handler;
    // leaves any other drag to the window.
    void takeOwnDrag(QDropEvent* event, const std::function<void(const QPoint&)>& handler);

    CatalogueView* shown_ = nullptr;
    CatalogueTreeModel* model_ = nullptr;
    // Set while the view follows the catalogue, so its own signals are not handed back.
    bool following_ = false;
};
