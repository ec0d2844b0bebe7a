#pragma once

#include <QString>

// The stored form of a folder or program password: empty for none, an Argon2id
// digest string ("$argon2id$...", salted afresh on every call) for a password.
// Older catalogues hold the password as typed; such a value still matches
// exactly its own text until the password is set again.
QString MakeStoredPassword(const QString& typed);
bool PasswordMatches(const QString& typed, const QString& stored);
bool IsDigestForm(const QString& stored);
