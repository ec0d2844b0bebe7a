#pragma once

#include <QObject>

class CommandContext;

// Notes: editing an item's note and showing or hiding the note pane.
// Its commands' menu items and buttons are in place; their work is not built
// yet, so choosing one does nothing.
class NoteCommands : public QObject {
    Q_OBJECT
public:
    explicit NoteCommands(CommandContext& context);

    void NoteMenuClick();
    void ShowNoteMenuClick();

private:
    [[maybe_unused]] CommandContext& context_;
};
