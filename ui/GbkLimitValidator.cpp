#include "ui/GbkLimitValidator.h"

#include "platform/GbkText.h"

GbkLimitValidator::GbkLimitValidator(qsizetype maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State GbkLimitValidator::validate(QString& input, int&) const {
    return GbkByteLength(input) <= maxBytes_ ? Acceptable : Invalid;
}
