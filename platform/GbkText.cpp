#include "platform/GbkText.h"

#include <QStringEncoder>

namespace {

// Bytes that one code point takes in GBK.
qsizetype GbkBytesOf(char32_t codePoint) {
    if (codePoint < 0x80)
        return 1;
    thread_local QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    if (!gbk.isValid())
        return codePoint > 0xFFFF ? 1 : 2;
    const QString one = QString::fromUcs4(&codePoint, 1);
    const QByteArray bytes = gbk.encode(one);
    if (gbk.hasError()) {
        gbk.resetState();
        return 1;
    }
    return bytes.size();
}

// Walks code points, stopping before the one that would pass the limit.
// Returns the number of UTF-16 units kept and adds the bytes to *bytes.
qsizetype Walk(const QString& text, qsizetype maxBytes, qsizetype* bytes) {
    qsizetype used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t cp = text.at(i).unicode();
        qsizetype units = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            units = 2;
        }
        const qsizetype n = GbkBytesOf(cp);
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
