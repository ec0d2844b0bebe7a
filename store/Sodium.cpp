#include "store/Sodium.h"

#include "store/StoreError.h"

#include <sodium.h>

void InitSodium() {
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw StoreError(QStringLiteral("无法初始化密码库 libsodium"));
}

void WipeText(QString& text) {
    // data() detaches: a shared buffer is copied first and the other holders keep theirs.
    if (!text.isEmpty() && !text.isDetached())
        text.clear();
    if (!text.isEmpty())
        sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void WipeBuffer(const QString& text) {
    QString alias = text;
    // A literal's characters live in the program's read-only data.
    if (alias.isEmpty() || !alias.data_ptr().isMutable())
        return;
    sodium_memzero(const_cast<QChar*>(alias.constData()), size_t(alias.size()) * sizeof(QChar));
}

QString OwnCopy(const QString& text) {
    return QString(text.constData(), text.size());
}
