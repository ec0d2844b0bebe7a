/*
 * Parents the shared context to its window; count updates need status and store set first.
 */
#include "ui/CommandContext.h"

#include "ui/StatusPanels.h"

#include <QWidget>

CommandContext::CommandContext(QWidget* mainWindow) : QObject(mainWindow), window(mainWindow) {
    setObjectName(QStringLiteral("CommandContext"));
}

void CommandContext::ShowItemCounts() {
    status->ShowItemCounts(*store);
}
