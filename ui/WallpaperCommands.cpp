#include "ui/WallpaperCommands.h"

#include "ui/CommandContext.h"

WallpaperCommands::WallpaperCommands(CommandContext& context)
    : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("WallpaperCommands"));
}

void WallpaperCommands::N19Click(int) {}
void WallpaperCommands::PrintMenuClick() {}
