#pragma once

#include "ui/Prompts.h"

#include <QDialog>
#include <QLineEdit>
#include <QStringList>

// Queues answers for the program's modal dialogs.
namespace Answers {

// Fills the named line edits of the next dialog (in the order given) and presses OK.
inline void Passwords(const QStringList& texts,
                      const QStringList& boxes = {"Edit1", "Edit2", "Edit3"}) {
    Prompts::AnswerNext([texts, boxes](QDialog& dialog) {
        for (int i = 0; i < texts.size(); ++i)
            dialog.findChild<QLineEdit*>(boxes.at(i))->setText(texts.at(i));
        return int(QDialog::Accepted);
    });
}

inline void Cancel() {
    Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
}

inline void Ok() {
    Prompts::AnswerNext([](QDialog&) { return int(QMessageBox::Ok); });
}

} // namespace Answers
