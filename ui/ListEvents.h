#pragma once

#include <functional>
#include <QObject>
#include <QPoint>

class QMenu;
class QTreeView;
class QWidget;

// The mouse and key handling shared by the bookmark list and the search
// results: each event runs its handler as a command of the window (errors go
// to the error box), and the context menu opens after a right-button press
// has chosen the entry and enabled the menu's items.
struct ListHandlers {
    std::function<void(int row)> change;           // selection moved to a row
    std::function<void()> doubleClick;             // anywhere in the list
    std::function<void(const QPoint&)> rightPress; // before the menu opens
    std::function<bool(int key)> keyDown;          // true: the key is taken
};

// Its owner keeps it no longer than the list and the handlers' objects live.
class ListEvents : public QObject {
public:
    ListEvents(QWidget* window, QTreeView* list, QMenu* popup, ListHandlers handlers);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QTreeView* list_;
    // Kept from the start: while the list is being destroyed its events still
    // come here, and it can no longer be asked for its viewport.
    QWidget* viewport_;
    ListHandlers handlers_;
};
