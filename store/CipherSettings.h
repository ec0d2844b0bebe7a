#pragma once

// Cipher settings are not recorded in the file: they are fixed here for ever,
// so that another SQLCipher version with other defaults still opens it.
namespace CipherSettings {
// 16 KiB pages read and write large pictures several times faster than 1 KiB.
inline constexpr int PageSize = 16384;
// Iterations of SQLCipher's own KDF for a passphrase (the build key); a key
// derived from the program password is handed over raw and skips it.
inline constexpr int KdfIterations = 256000;
} // namespace CipherSettings
