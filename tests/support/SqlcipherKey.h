#pragma once

#include <QByteArray>

// The 32-byte key SQLCipher derives from passphrase and a file's salt: PBKDF2
// with the pinned rounds, HMAC-SHA1 before SQLCipher 4 and SHA-512 since.
// The caller wipes it when done.
QByteArray DeriveSqlcipherKey(const QByteArray& passphrase, const QByteArray& salt, bool sha1);
