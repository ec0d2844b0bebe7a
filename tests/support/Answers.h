#pragma once

#include "ui/Prompts.h"

#include <QDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QStringList>

// Queues answers for the program's modal dialogs.
namespace Answers {

// Fills the named line edits of the next dialog (in the order given) and presses OK.
inline void Passwords(const QStringList& texts,
                      const QStringList& boxes = {"Edit1", "Edit2", "Edit3"}) {
    Prompts::AnswerNext([texts, boxes](QDialog& dialog) {
        for (int i = 0; i < texts.size(); ++i)
            // A copy of its own, as typing makes: the program overwrites a
            // box's text after use, which must not reach the caller's strings.
            dialog.findChild<QLineEdit*>(boxes.at(i))
                ->setText(QString(texts.at(i).constData(), texts.at(i).size()));
        return int(QDialog::Accepted);
    });
}

// Types the text into the next one-line prompt and presses OK.
inline void Text(const QString& text) {
    Prompts::AnswerNext([text](QDialog& dialog) {
        auto* prompt = qobject_cast<QInputDialog*>(&dialog);
        if (!prompt) {
            qWarning("expected a prompt, got the dialog \"%s\"", qPrintable(dialog.windowTitle()));
            return int(QDialog::Rejected);
        }
        prompt->setTextValue(text);
        return int(QDialog::Accepted);
    });
}

// Answers the next question with Yes or No.
inline void Yes(bool yes = true) {
    Prompts::AnswerNext([yes](QDialog&) { return int(yes ? QMessageBox::Yes : QMessageBox::No); });
}

inline void Cancel() {
    Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
}

inline void Ok() {
    Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Ok); });
}

} // namespace Answers
