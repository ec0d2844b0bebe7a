/*
 * Builds the key text a catalogue is opened with and keeps it in sodium's guarded memory. A
 * passphrase is stored as it stands, while the two derivations turn their result into the quoted
 * hex form that carries key and salt together. Each object owns one buffer of size_ + 1 bytes
 * ending in a zero; moving hands the buffer over and duplicate makes a second one.
 */
#include "store/CatalogueKey.h"

#include "store/CipherSettings.h"
#include "store/Database.h"
#include "store/KeyHeader.h"
#include "store/Sodium.h"
#include "store/StoreError.h"

#include <cstring>
#include <new>
#include <openssl/evp.h>
#include <sodium.h>
#include <utility>

namespace {

constexpr int RawKeyBytes = 32;

// Locked, guarded memory that sodium_free wipes.
struct LockedBytes {
    // sodium_malloc returns null when it fails, and throwing here means the destructor only meets
    // a real buffer.
    explicit LockedBytes(size_t size) : data(static_cast<unsigned char*>(sodium_malloc(size))) {
        if (!data)
            throw std::bad_alloc();
    }
    ~LockedBytes() { sodium_free(data); }
    LockedBytes(const LockedBytes&) = delete;
    LockedBytes& operator=(const LockedBytes&) = delete;
    unsigned char* data;
};

} // namespace

CatalogueKey::CatalogueKey(int size, bool fromPassword) : size_(size), fromPassword_(fromPassword) {
    // Must come before sodium_malloc, which relies on the library being initialised.
    InitSodium();
    // One byte more for the terminating zero sodium_bin2hex writes.
    data_ = static_cast<char*>(sodium_malloc(size_t(size) + 1));
    if (!data_)
        throw std::bad_alloc();
}

// The source is left with a null pointer and size 0, which its destructor can take because
// sodium_free ignores null.
CatalogueKey::CatalogueKey(CatalogueKey&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      fromPassword_(other.fromPassword_) {}

CatalogueKey& CatalogueKey::operator=(CatalogueKey&& other) noexcept {
    // Without this test, moving a key onto itself would free the very buffer it is about to keep.
    if (this != &other) {
        sodium_free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fromPassword_ = other.fromPassword_;
    }
    return *this;
}

CatalogueKey CatalogueKey::duplicate() const {
    CatalogueKey key(size_, fromPassword_);
    // The extra byte brings the terminating zero along.
    std::memcpy(key.data_, data_, size_t(size_) + 1);
    return key;
}

CatalogueKey::~CatalogueKey() {
    sodium_free(data_);
}

CatalogueKey CatalogueKey::Build() {
    QByteArray passphrase = DatabasePassword();
    CatalogueKey key = Passphrase(passphrase);
    sodium_memzero(passphrase.data(), size_t(passphrase.size()));
    return key;
}

CatalogueKey CatalogueKey::Passphrase(const QByteArray& passphrase) {
    CatalogueKey key(int(passphrase.size()), false);
    std::memcpy(key.data_, passphrase.constData(), size_t(passphrase.size()));
    // sodium_malloc does not hand out zeroed memory, so the end has to be written. The length is
    // kept in size_ as well, so a zero byte inside a passphrase does not shorten it.
    key.data_[key.size_] = '\0';
    return key;
}

CatalogueKey CatalogueKey::Derived(const CatalogueKey& passphrase, const QByteArray& salt,
                                   bool sha1) {
    QByteArray raw(32, '\0');
    if (PKCS5_PBKDF2_HMAC(passphrase.data(), passphrase.size(),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), CipherSettings::KdfIterations,
                          sha1 ? EVP_sha1() : EVP_sha512(), int(raw.size()),
                          reinterpret_cast<unsigned char*>(raw.data())) != 1)
        throw StoreError(QStringLiteral("内存不足，无法计算数据库密钥"));
    // With a 16-byte salt this is 2 + 64 + 32 + 1 = 99 characters. It passes through Passphrase,
    // so the result reports fromPassword() as false.
    QByteArray spec = "x'" + raw.toHex() + salt.toHex() + "'";
    CatalogueKey key = Passphrase(spec);
    sodium_memzero(raw.data(), size_t(raw.size()));
    sodium_memzero(spec.data(), size_t(spec.size()));
    return key;
}

CatalogueKey CatalogueKey::FromPassword(const QString& password, const KeyHeader& header) {
    // Needed here already, since the locked buffer below is allocated before the CatalogueKey
    // constructor runs.
    InitSodium();
    QByteArray utf8 = password.toUtf8();
    LockedBytes raw(RawKeyBytes);
    const int rc = crypto_pwhash(raw.data, RawKeyBytes, utf8.constData(), quint64(utf8.size()),
                                 header.salt.data(), header.opsLimit(), size_t(header.memLimit()),
                                 crypto_pwhash_ALG_ARGON2ID13);
    // Wiped before the result is looked at, so that the throw below does not skip it.
    sodium_memzero(utf8.data(), size_t(utf8.size()));
    if (rc != 0)
        throw StoreError(QStringLiteral("内存不足，无法由密码计算数据库密钥"));
    // SQLCipher's raw key with explicit salt: x'<64 hex key><32 hex salt>'.
    constexpr int HexKey = RawKeyBytes * 2;
    constexpr int HexSalt = KeyHeader::Size * 2;
    // 2 + 64 + 32 + 1 = 99 characters: the key's digits at 2 to 65, the salt's at 66 to 97, the
    // closing quote at 98 and the zero at 99.
    CatalogueKey key(2 + HexKey + HexSalt + 1, true);
    key.data_[0] = 'x';
    key.data_[1] = '\'';
    // The key must be written before the salt: sodium_bin2hex ends its text with a zero, here at
    // 66, which the salt's first digit then replaces. The salt's own zero at 98 gives way to the
    // quote.
    sodium_bin2hex(key.data_ + 2, HexKey + 1, raw.data, RawKeyBytes);
    sodium_bin2hex(key.data_ + 2 + HexKey, HexSalt + 1, header.salt.data(), KeyHeader::Size);
    key.data_[key.size_ - 1] = '\'';
    key.data_[key.size_] = '\0';
    return key;
}
