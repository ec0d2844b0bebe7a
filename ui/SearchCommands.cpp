#include "ui/SearchCommands.h"

#include "ui/CommandContext.h"

SearchCommands::SearchCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("SearchCommands"));
}
