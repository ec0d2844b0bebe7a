/*
 * Turns what happens in a tree view into calls of the supplied handlers, each run through
 * RunCommand for the window. Selection changes and menu requests arrive as signals; key presses
 * and mouse buttons arrive through one event filter that sits on both the view and its viewport.
 * Where the filter returns true the event ends there and the view never acts on it.
 */
#include "ui/ListEvents.h"

#include "ui/RunCommand.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTreeView>

ListEvents::ListEvents(QWidget* window, QTreeView* list, QMenu* popup, ListHandlers handlers)
    : window_(window), list_(list), viewport_(list->viewport()), handlers_(std::move(handlers)) {
    // Only a selected current row is the user's choice: a view sets a current
    // row of its own when it takes the focus.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        const QModelIndex current = list_->currentIndex();
        if (current.isValid() && list_->selectionModel()->isSelected(current))
            RunCommand(window_, [&] { handlers_.change(current.row()); });
    });
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint& pos) { popup->popup(viewport_->mapToGlobal(pos)); });
    list->installEventFilter(this);
    viewport_->installEventFilter(this);
}

bool ListEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress && handlers_.keyDown) {
        // Stays false unless the handler says otherwise, so a key whose handler did not finish
        // still goes on to the list.
        bool taken = false;
        RunCommand(window_,
                   [&] { taken = handlers_.keyDown(static_cast<QKeyEvent*>(event)->key()); });
        return taken;
    }
    if (watched != viewport_)
        return false;
    // Qt sends a double-click as press, release, double-click, release: the first left press has
    // already passed through to the list when doubleClick runs.
    const bool press = event->type() == QEvent::MouseButtonPress;
    if (!press && event->type() != QEvent::MouseButtonDblClick)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (press && mouse->button() == Qt::RightButton) {
        // Taken here: a right press on empty space leaves the selection alone.
        RunCommand(window_, [&] { handlers_.rightPress(mouse->position().toPoint()); });
        return true;
    }
    if (!press && mouse->button() == Qt::LeftButton) {
        RunCommand(window_, [&] { handlers_.doubleClick(); });
        return true;
    }
    return false;
}
