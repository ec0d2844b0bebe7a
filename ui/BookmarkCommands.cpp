#include "ui/BookmarkCommands.h"

#include "ui/CommandContext.h"

BookmarkCommands::BookmarkCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("BookmarkCommands"));
}

void BookmarkCommands::AddBookMarkMenuClick() {}
void BookmarkCommands::DelPMenuClick() {}
void BookmarkCommands::ShowListedItem(QTreeWidgetItem*) {}
