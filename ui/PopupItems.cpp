/*
 * Adds named items and separators to context menus, each item running its handler through
 * RunCommand.
 */
#include "ui/PopupItems.h"

#include "ui/CommandIcons.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QMenu>

QAction* AddPopupItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                      int icon, std::function<void()> handler) {
    auto* action = new QAction(CommandIcon(icon), caption, window);
    action->setObjectName(QLatin1String(name));
    // The hint of these items is their caption without the dots.
    action->setStatusTip(QString(caption).remove(QStringLiteral("...")));
    // With window as the context object, the connection and the handler stored in it go when the
    // window does.
    QObject::connect(action, &QAction::triggered, window,
                     [window, handler = std::move(handler)] { RunCommand(window, handler); });
    // The menu does not take ownership: deleting it leaves the action with the window.
    menu->addAction(action);
    return action;
}

void AddPopupSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}
