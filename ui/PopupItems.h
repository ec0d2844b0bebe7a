#pragma once

#include <functional>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// One item of a list's context menu, named as the program names it. Its
// handler runs as a command of the window; the action belongs to the window,
// so that it is found there by its name like every other menu item.
QAction* AddPopupItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                      int icon, std::function<void()> handler);
void AddPopupSeparator(QMenu* menu, const char* name);
