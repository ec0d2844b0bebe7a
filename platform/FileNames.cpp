#include "platform/FileNames.h"

#include <algorithm>
#include <optional>
#include <QList>
#include <QStringDecoder>

namespace {

// The text when every byte decodes, nothing otherwise.
std::optional<QString> DecodedWhole(const char* encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    if (!decoder.isValid())
        return std::nullopt;
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// GBK as ICU reads it maps bytes that GBK leaves unassigned (0x80, 0xFF,
// user-defined areas) to the private use area: no real name holds those.
bool HasPrivateUse(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_PrivateUse; });
}

} // namespace

QString FileNameText(const QByteArray& name) {
    if (std::optional<QString> utf8 = DecodedWhole("UTF-8", name))
        return *utf8;
    if (std::optional<QString> gbk = DecodedWhole("GBK", name); gbk && !HasPrivateUse(*gbk))
        return *gbk;
    return QString::fromUtf8(name);
}

QString FilePathText(const QByteArray& path) {
    QStringList names;
    for (const QByteArray& name : path.split('/'))
        names << FileNameText(name);
    return names.join(QLatin1Char('/'));
}

QByteArray FilePathBytes(const QString& path) {
    return path.toUtf8();
}

QByteArray LastName(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}
