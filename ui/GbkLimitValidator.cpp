/*
 * Trims over-long input in place, measured in GBK bytes, and reports it acceptable so that the
 * edit takes the trimmed text.
 */
#include "ui/GbkLimitValidator.h"

#include "platform/GbkText.h"

GbkLimitValidator::GbkLimitValidator(qsizetype maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State GbkLimitValidator::validate(QString& input, int& pos) const {
    if (GbkByteLength(input) <= maxBytes_)
        return Acceptable;
    const qsizetype cursor = qBound(qsizetype(0), qsizetype(pos), input.size());
    const QString after = input.mid(cursor);
    const qsizetype afterBytes = GbkByteLength(after);
    QString kept;
    if (afterBytes <= maxBytes_) {
        // With a limit of 10 and 4 bytes after the cursor, the text before it keeps at most 6; the
        // cursor lands at the cut.
        kept = CutToGbkBytes(input.left(cursor), maxBytes_ - afterBytes);
        pos = int(kept.size());
        kept += after;
    } else {
        // Nothing before the cursor can make room: the text's first part that fits.
        kept = CutToGbkBytes(input, maxBytes_);
        pos = int(qMin(qsizetype(pos), kept.size()));
    }
    input = kept;
    return Acceptable;
}
