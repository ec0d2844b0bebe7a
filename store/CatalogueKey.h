#pragma once

#include <QByteArray>
#include <QString>

struct KeyHeader;

// The key show.mdb is opened with, as SQLCipher takes it: the build setting
// DatabasePassword as a passphrase, or a raw key derived from the program
// password with Argon2id together with the file's salt. It lives in memory
// that is locked against swapping and wiped when the key goes; it is never
// copied, logged or shown.
class CatalogueKey {
public:
    // The build setting DatabasePassword.
    static CatalogueKey Build();
    // Any other passphrase (tools and tests).
    static CatalogueKey Passphrase(const QByteArray& passphrase);
    // Argon2id of the password's UTF-8 with the header's salt and limits.
    // Throws StoreError when the memory for it cannot be had.
    static CatalogueKey FromPassword(const QString& password, const KeyHeader& header);

    // A passphrase's key derived as SQLCipher derives it for a file of this
    // salt (PBKDF2 with the pinned rounds; HMAC-SHA1 before SQLCipher 4,
    // SHA-512 since), in SQLCipher's raw form with the salt.
    static CatalogueKey Derived(const CatalogueKey& passphrase, const QByteArray& salt, bool sha1);

    // A second key alike, in its own locked memory (a second connection's).
    CatalogueKey duplicate() const;

    CatalogueKey(CatalogueKey&& other) noexcept;
    CatalogueKey& operator=(CatalogueKey&& other) noexcept;
    CatalogueKey(const CatalogueKey&) = delete;
    CatalogueKey& operator=(const CatalogueKey&) = delete;
    ~CatalogueKey();

    const char* data() const { return data_; }
    int size() const { return size_; }
    // Derived from a program password (not a passphrase).
    bool fromPassword() const { return fromPassword_; }

private:
    CatalogueKey(int size, bool fromPassword);

    char* data_ = nullptr;
    int size_ = 0;
    bool fromPassword_ = false;
};
