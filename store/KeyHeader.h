#pragma once

#include <array>
#include <optional>
#include <QString>

// The first 16 bytes of a catalogue file are its cipher salt, stored in the
// clear. A file keyed from the program password has a salt of a fixed form,
// so that the Argon2id parameters can be read before any key is known:
//
//   bytes 0-2   "VLK"
//   byte  3     Argon2id opslimit (passes)
//   byte  4     log2 of the Argon2id memlimit in bytes
//   bytes 5-15  random
//
// All 16 bytes are the Argon2id salt, and SQLCipher keeps them as the file's
// own salt (the key is given raw together with this salt).
struct KeyHeader {
    static constexpr int Size = 16;
    std::array<unsigned char, Size> salt{};

    unsigned opsLimit() const { return salt[3]; }
    quint64 memLimit() const { return quint64(1) << salt[4]; }

    // A fresh header with the program's current parameters and new random bytes.
    static KeyHeader Fresh();
    // The header of the file at path, when it has the form above with
    // parameters no weaker than Fresh() writes and no dearer than 16 passes
    // and 1 GiB; nothing for a file keyed otherwise, one too short to tell,
    // or a path that is no regular file.
    static std::optional<KeyHeader> Read(const QString& path);
    static std::optional<KeyHeader> Parse(const QByteArray& head);
};
