/*
 * Shows the program's message boxes and text prompts, all through Exec, where a queued answer can
 * stand in for the person. The public functions build a dialog, set its texts and button order,
 * and translate Exec's result. AnswerNext fills the queue that Exec empties from the front, one
 * answer per dialog; in unattended mode Exec also logs what TakeShown later hands over. Queue, log
 * and mode are shared by all callers.
 */
#include "ui/Prompts.h"

#include <deque>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QProxyStyle>

namespace Prompts {
namespace {

std::deque<Answer>& Queue() {
    static std::deque<Answer> queue;
    return queue;
}
QList<Shown>& Log() {
    static QList<Shown> log;
    return log;
}
bool unattendedMode = false;

// There is no default label, so a compiler can warn about an enumerator not handled here; such a
// value gets an empty caption.
QString CaptionOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Warning:
        return QStringLiteral("Warning");
    case BoxKind::Error:
        return QStringLiteral("Error");
    case BoxKind::Information:
        return QStringLiteral("Information");
    case BoxKind::Confirm:
        return QStringLiteral("Confirm");
    }
    return {};
}

QMessageBox::Icon IconOf(BoxKind kind) {
    switch (kind) {
    case BoxKind::Warning:
        return QMessageBox::Warning;
    case BoxKind::Error:
        return QMessageBox::Critical;
    case BoxKind::Information:
        return QMessageBox::Information;
    case BoxKind::Confirm:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// The toolkit's English button texts, whatever the system's language.
void NameButtons(QMessageBox& box) {
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } names[] = {{QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}};
    // button() gives null for a button the box does not have, so one table serves OK boxes and
    // Yes/No boxes alike.
    for (const auto& name : names)
        if (QAbstractButton* button = box.button(name.button))
            button->setText(QLatin1String(name.text));
}

// The desktop's style decides the order of a dialog's buttons (GNOME's puts
// No before Yes, Cancel before OK). The program's boxes keep one order on
// every desktop: the affirmative button first.
class AffirmativeFirstStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonLayout)
            return QDialogButtonBox::WinLayout;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Reaches only button rows that already exist, so it has to be called after the dialog's buttons
// are made.
void PutAffirmativeFirst(QDialog& dialog) {
    for (auto* buttons : dialog.findChildren<QDialogButtonBox*>()) {
        auto* style = new AffirmativeFirstStyle;
        // setStyle does not take ownership; as a child of the row, the style is deleted with it.
        style->setParent(buttons);
        // Only the row's layout changes: the buttons keep the window's style.
        buttons->setStyle(style);
    }
}

// exec() answers with the standard button pressed.
QMessageBox::StandardButton RunBox(QMessageBox& box) {
    // The cast converts nothing: a queued answer to a message box must return a value such as
    // QMessageBox::Yes, not QDialog::Accepted. QDialog::Rejected is 0, the same as
    // QMessageBox::NoButton.
    return QMessageBox::StandardButton(Exec(box));
}

} // namespace

int Exec(QDialog& dialog) {
    // Only a test run keeps a record of what was shown.
    if (unattendedMode) {
        const auto* box = qobject_cast<const QMessageBox*>(&dialog);
        // Other dialogs, such as the text prompt, are logged with their title and an empty text.
        Log().append({dialog.windowTitle(), box ? box->text() : QString()});
    }
    // Queued answers are used in either mode; the unattended flag only decides what happens once
    // the queue is empty.
    if (!Queue().empty()) {
        Answer answer = std::move(Queue().front());
        // Removed before it is called, so that an answer which opens another dialog does not meet
        // itself again: with A and B queued, a dialog opened by A gets B.
        Queue().pop_front();
        return answer(dialog);
    }
    if (unattendedMode)
        return QDialog::Rejected;
    return dialog.exec();
}

static QMessageBox::StandardButton ShowBox(QWidget* parent, BoxKind kind, const QString& text,
                                           QMessageBox::StandardButtons buttons) {
    QMessageBox box(IconOf(kind), CaptionOf(kind), text, buttons, parent);
    NameButtons(box);
    PutAffirmativeFirst(box);
    // Enter consents, as the question's first button.
    if (buttons.testFlag(QMessageBox::Yes))
        box.setDefaultButton(QMessageBox::Yes);
    return RunBox(box);
}

QMessageBox::StandardButton Box(QWidget* parent, BoxKind kind, const QString& text) {
    return ShowBox(parent, kind, text,
                   kind == BoxKind::Confirm ? QMessageBox::Yes | QMessageBox::No
                                            : QMessageBox::StandardButtons(QMessageBox::Ok));
}

// Whatever is not Yes counts as a refusal, including the 0 of an unattended run with no answer
// queued.
bool Ask(QWidget* parent, BoxKind kind, const QString& text) {
    return ShowBox(parent, kind, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString ErrorText(const QString& text) {
    if (text.isEmpty())
        return text;
    const QChar last = text.back();
    static const QString closed = QStringLiteral("。！？；");
    // Compares character codes: "Disk full" ends in "l" (108, above 46 for ".") and gains a full
    // stop, while "Done." stays as it is. The Chinese marks also lie above 46, so they are
    // excluded by name.
    if (last > QLatin1Char('.') && !closed.contains(last))
        return text + QLatin1Char('.');
    return text;
}

// Cancel gives nullopt and OK on an empty line gives an empty string, so a caller can tell the two
// apart.
std::optional<QString> TextPrompt(QWidget* parent, const QString& caption, const QString& prompt) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setOkButtonText(QStringLiteral("OK"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* box = dialog.findChild<QLineEdit*>())
        box->setMaxLength(255);
    PutAffirmativeFirst(dialog);
    if (Exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

void ErrorBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Vorlamo"), ErrorText(text),
                    QMessageBox::Ok, parent);
    NameButtons(box);
    PutAffirmativeFirst(box);
    RunBox(box);
}

// The answer receives the finished dialog and its return value becomes Exec's result: for a text
// prompt it can fill in the text, then return QDialog::Accepted.
void AnswerNext(Answer answer) {
    Queue().push_back(std::move(answer));
}
// A count above zero after a run means that fewer dialogs came up than answers were queued.
qsizetype PendingAnswers() {
    return qsizetype(Queue().size());
}
// Leaves the queue and the log as they are.
void SetUnattended(bool unattended) {
    unattendedMode = unattended;
}

QList<Shown> TakeShown() {
    QList<Shown> shown;
    // The swap leaves the log empty, so each entry is handed out once.
    shown.swap(Log());
    return shown;
}

} // namespace Prompts
