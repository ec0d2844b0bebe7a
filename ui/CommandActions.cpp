/*
 * Turns command descriptions into Qt actions and menus that belong to the window. Handlers are
 * wrapped in RunCommand, and context menu items go through AddCommand too, so both kinds behave
 * alike when triggered.
 */
#include "ui/CommandActions.h"

#include "ui/CommandIcons.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QMenu>

QAction* AddCommand(QWidget* window, const CommandText& text, std::function<void()> handler) {
    auto* action = new QAction(QString::fromUtf8(text.caption), window);
    action->setObjectName(QLatin1String(text.name));
    action->setStatusTip(QString::fromUtf8(text.hint));
    if (text.icon >= 0)
        action->setIcon(CommandIcon(text.icon));
    if (text.key)
        action->setShortcut(QKeySequence(QLatin1String(text.key)));
    // The window is also the connection's context object, so the handler can't run once the window
    // is gone.
    QObject::connect(action, &QAction::triggered, window,
                     [window, handler = std::move(handler)] { RunCommand(window, handler); });
    return action;
}

QMenu* AddCommandMenu(QWidget* window, const CommandText& text) {
    auto* menu = new QMenu(QString::fromUtf8(text.caption), window);
    menu->setObjectName(QLatin1String(text.name) + QLatin1String("Menu"));
    QAction* action = menu->menuAction();
    action->setObjectName(QLatin1String(text.name));
    action->setStatusTip(QString::fromUtf8(text.hint));
    if (text.icon >= 0)
        action->setIcon(CommandIcon(text.icon));
    return menu;
}

QAction* AddPopupItem(QMenu* menu, QWidget* window, const char* name, const QString& caption,
                      int icon, std::function<void()> handler) {
    // CommandText holds bare pointers, so both byte arrays must live until AddCommand has copied
    // their text into the action. For "Delete..." the hint becomes "Delete".
    const QByteArray utf8 = caption.toUtf8();
    // The hint of these items is their caption without the dots.
    const QByteArray hint = QString(caption).remove(QStringLiteral("...")).toUtf8();
    // The key is left at its null default, so these items get no shortcut.
    QAction* action =
        AddCommand(window, {name, utf8.constData(), hint.constData(), icon}, std::move(handler));
    menu->addAction(action);
    return action;
}

void AddPopupSeparator(QMenu* menu, const char* name) {
    menu->addSeparator()->setObjectName(QLatin1String(name));
}
