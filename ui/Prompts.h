#pragma once

#include <functional>
#include <optional>
#include <QMessageBox>
#include <QString>

class QDialog;

// Every modal dialog of the program opens through here, so that a test can
// answer it in advance instead of a person.
namespace Prompts {

enum class BoxKind { Warning, Error, Information, Confirm };

// Runs the dialog modally (or hands it to the next queued answer) and returns its result.
int Exec(QDialog& dialog);

// The program's own message boxes: English caption of the kind, one OK button,
// or "&Yes"/"&No" for a confirmation. Returns the button pressed.
QMessageBox::StandardButton Box(QWidget* parent, BoxKind kind, const QString& text);
// A question in a box of the given kind with "&Yes" and "&No"; only Yes consents.
bool Ask(QWidget* parent, BoxKind kind, const QString& text);

// The one-line prompt: caption, prompt line, a box of at most 255 characters
// starting empty, OK and Cancel. Returns the text, or nothing when cancelled.
std::optional<QString> TextPrompt(QWidget* parent, const QString& caption, const QString& prompt);

// The standard error box of a failed command: caption "Vorlamo", error icon, OK.
void ErrorBox(QWidget* parent, const QString& text);
// The error text as the error box shows it: a full stop is added after a last
// character that sorts after "." (a sentence already closed in Chinese keeps its mark).
QString ErrorText(const QString& text);

// --- for tests ---
// The next dialog that opens is given to answer instead of being shown; the
// answer may fill in the dialog's widgets and returns the dialog's result.
using Answer = std::function<int(QDialog&)>;
void AnswerNext(Answer answer);
qsizetype PendingAnswers();
// When set, a dialog that opens with no answer queued is not shown but
// rejected, so that a test can never hang on it; and every dialog that opens
// is recorded for TakeShown. The program itself records nothing.
void SetUnattended(bool unattended);
struct Shown {
    QString caption;
    QString text;
};
// What every dialog that opened while unattended showed (caption and, for
// message boxes, text), since the last call.
QList<Shown> TakeShown();

} // namespace Prompts
