#pragma once

#include <functional>
#include <QString>

class QAction;
class QMenu;
class QWidget;

// What the program shows of a command: the menu item's name (its objectName),
// caption, hint, icon (-1: none) and shortcut.
struct CommandText {
    const char* name;
    const char* caption;
    const char* hint = "";
    int icon = -1;
    const char* key = nullptr;
};

// A command of a subsystem as an action. Triggering it runs handler as a
// command of the window (errors go to the error box). The action belongs to
// the window, which places it in its menus by its name.
QAction* AddCommand(QWidget* window, const CommandText& text, std::function<void()> handler);
// A submenu of commands; its menu action takes the text's name, hint and icon.
QMenu* AddCommandMenu(QWidget* window, const CommandText& text);

// One item of a list's context menu, added to it; its hint is its caption
// without the dots.
QAction* AddPopupItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                      int icon, std::function<void()> handler);
void AddPopupSeparator(QMenu* menu, const char* name);
