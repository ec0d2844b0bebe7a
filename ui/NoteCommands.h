#pragma once

#include <QObject>

class CommandContext;
class QAction;
class QPlainTextEdit;
class QSplitter;
class QWidget;

// Notes: editing an item's note, and the note pane under the tabs: hiding and
// showing it and its splitter.
class NoteCommands : public QObject {
    Q_OBJECT
public:
    NoteCommands(CommandContext& context, QSplitter* splitter, QWidget* pane, QPlainTextEdit* note);

    void NoteMenuClick();
    // Runs after the menu item has reversed its check mark.
    void ShowNoteMenuClick();
    void Splitter2Moved();

    // The note pane's height; 0 when snapped shut.
    int NotePaneHeight() const;

signals:
    // A double-click on the note pane, which edits the note.
    void noteDoubleClicked();

private:
    void SetNotePaneHeight(int height);

    CommandContext& context_;
    QSplitter* Splitter2;
    QWidget* Panel6;
    QPlainTextEdit* Memo1;
    QAction* showNoteItem_;
};
