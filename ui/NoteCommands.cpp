#include "ui/NoteCommands.h"

#include "ui/CommandContext.h"

NoteCommands::NoteCommands(CommandContext& context) : QObject(&context), context_(context) {
    setObjectName(QStringLiteral("NoteCommands"));
}

void NoteCommands::NoteMenuClick() {}
void NoteCommands::ShowNoteMenuClick() {}
