#pragma once

#include <QValidator>

// Keeps a line edit's text within a number of GBK bytes. What an edit would
// put past the limit is cut from the text just before the cursor, where a
// keystroke or a paste has just put it: an over-long paste keeps its first
// part that fits (never half a character), a keystroke into a full box is
// refused, and the text around the insertion stays as it was.
class GbkLimitValidator : public QValidator {
public:
    GbkLimitValidator(qsizetype maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    qsizetype maxBytes_;
};
