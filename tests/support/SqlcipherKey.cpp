/*
 * Derives a database key from a passphrase and salt with a single OpenSSL PBKDF2 call.
 */
#include "support/SqlcipherKey.h"

#include "store/CipherSettings.h"

#include <openssl/evp.h>
#include <QtGlobal>

QByteArray DeriveSqlcipherKey(const QByteArray& passphrase, const QByteArray& salt, bool sha1) {
    QByteArray key(32, '\0');
    // OpenSSL returns 1 on success; on anything else the program ends, so the zero-filled buffer
    // is never handed back as a key.
    if (PKCS5_PBKDF2_HMAC(passphrase.constData(), int(passphrase.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()),
                          int(salt.size()), CipherSettings::KdfIterations,
                          sha1 ? EVP_sha1() : EVP_sha512(), int(key.size()),
                          reinterpret_cast<unsigned char*>(key.data())) != 1)
        qFatal("PBKDF2 failed");
    return key;
}
