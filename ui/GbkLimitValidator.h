#pragma once

#include <QValidator>

// Keeps a line edit's text within a number of GBK bytes: an edit that would
// pass the limit (a keystroke or a paste) is refused and the text stays as it was.
class GbkLimitValidator : public QValidator {
public:
    GbkLimitValidator(qsizetype maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    qsizetype maxBytes_;
};
