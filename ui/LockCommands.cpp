#include "ui/LockCommands.h"

#include "ui/CommandContext.h"

LockCommands::LockCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("LockCommands"));
}

void LockCommands::SetPassMenuClick() {}
