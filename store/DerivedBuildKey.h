#pragma once

#include "store/CatalogueKey.h"

#include <optional>
#include <QByteArray>

// SQLCipher derives a passphrase's key afresh at every open: 256,000 rounds of
// PBKDF2, about a tenth of a second. The program opens its file more than once
// (the window's connection, the worker's, again after a re-keying), the tools
// and test programs open copies of one file many times, and every copy of a
// file has its salt. So the build key's derivation is kept for the process,
// per salt, and paid once. Only the build key's: it is no secret (README,
// Security), and the program carries the build key itself; a key from the
// program password or another passphrase is never kept.
//
// The build key in SQLCipher's raw form for a file whose first bytes are salt;
// nothing when key is not the build key, salt is not a whole salt, or it is the
// header of a file keyed from the program password (which the build key does
// not open).
std::optional<CatalogueKey> DerivedBuildKey(const CatalogueKey& key, const QByteArray& salt);
