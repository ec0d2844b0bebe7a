#include "platform/GbkText.h"

#include <QStringEncoder>

namespace {

// Bytes that one code point takes in GBK. A character GBK lacks encodes as the
// one "?" it would become, so the encoded size is the answer in every case;
// the encoder's error flag is never asked (Qt 6.4 keeps it set for good once
// one such character went through).
qsizetype GbkBytesOf(QStringEncoder& gbk, char32_t codePoint) {
    if (codePoint < 0x80)
        return 1;
    if (!gbk.isValid())
        return codePoint > 0xFFFF ? 1 : 2;
    const QByteArray bytes = gbk.encode(QString::fromUcs4(&codePoint, 1));
    return bytes.size();
}

// Walks code points, stopping before the one that would pass the limit.
// Returns the number of UTF-16 units kept and adds the bytes to *bytes.
qsizetype Walk(const QString& text, qsizetype maxBytes, qsizetype* bytes) {
    // An encoder of this call's own: nothing carries over from an earlier text.
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t cp = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const qsizetype n = GbkBytesOf(gbk, cp);
        if (used + n > maxBytes)
            break;
        used += n;
        i += units;
    }
    *bytes = used;
    return i;
}

} // namespace

qsizetype GbkByteLength(const QString& text) {
    qsizetype bytes = 0;
    Walk(text, std::numeric_limits<qsizetype>::max(), &bytes);
    return bytes;
}

QString CutToGbkBytes(const QString& text, qsizetype maxBytes) {
    // No character takes more than two bytes: short texts need no walk.
    if (text.size() * 2 <= maxBytes)
        return text;
    qsizetype bytes = 0;
    return text.left(Walk(text, maxBytes, &bytes));
}
