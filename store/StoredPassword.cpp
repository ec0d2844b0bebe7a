/*
 * Turns a typed password into a salted digest for storage, and checks typed text against either
 * such a digest or an older plain value, which IsDigestForm tells apart.
 */
#include "store/StoredPassword.h"

#include "store/KeyCost.h"
#include "store/Sodium.h"
#include "store/StoreError.h"

#include <sodium.h>

namespace {

constexpr char DigestMarker[] = "$argon2id$";
// The dialogs take at most 20 bytes, so a plain value is never longer.
constexpr qsizetype LongestPlainPassword = 20;

} // namespace

bool IsDigestForm(const QString& stored) {
    // The prefix alone is not enough: "$argon2id$abc" has 13 characters, so it counts as a plain
    // password.
    return stored.size() > LongestPlainPassword && stored.startsWith(QLatin1String(DigestMarker));
}

QString MakeStoredPassword(const QString& typed) {
    if (typed.isEmpty())
        return {};
    InitSodium();
    QByteArray utf8 = typed.toUtf8();
    char digest[crypto_pwhash_STRBYTES];
    const KeyCost cost = CurrentKeyCost();
    // The digest records its own salt and cost, so PasswordMatches can still verify it after
    // CurrentKeyCost changes.
    const int rc = crypto_pwhash_str(digest, utf8.constData(), quint64(utf8.size()), cost.opsLimit,
                                     size_t(1) << cost.memLog2);
    // Wiped before rc is checked, so the throw leaves no UTF-8 copy behind.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0)
        throw StoreError(QStringLiteral("内存不足，无法计算密码摘要"));
    return QString::fromLatin1(digest);
}

bool PasswordMatches(const QString& typed, const QString& stored) {
    if (stored.isEmpty())
        return typed.isEmpty();
    if (!IsDigestForm(stored))
        return typed == stored;
    InitSodium();
    const QByteArray digest = stored.toLatin1();
    QByteArray utf8 = typed.toUtf8();
    const bool matches =
        crypto_pwhash_str_verify(digest.constData(), utf8.constData(), quint64(utf8.size())) == 0;
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    return matches;
}
