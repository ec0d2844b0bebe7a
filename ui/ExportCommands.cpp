#include "ui/ExportCommands.h"

#include "ui/CommandContext.h"

ExportCommands::ExportCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("ExportCommands"));
}

void ExportCommands::SaveAsMenuClick() {}
void ExportCommands::Image1DblClick() {}
void ExportCommands::CutMenuClick() {}
void ExportCommands::CopyMenuClick() {}
void ExportCommands::PasteMenuClick() {}
