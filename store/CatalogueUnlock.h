#pragma once

#include "store/Database.h"

#include <atomic>
#include <functional>
#include <QString>

// Which key opens show.mdb, and the program password's part in it. A
// catalogue without a program password, or with one kept only in PassW,
// is keyed with the build key. Once a password is set the file is keyed from
// it: its first bytes carry the salt and limits of the key's derivation, and
// the password typed at sign-in is the key. Changing the password re-keys
// the file so that it always follows the password stored in it.
class CatalogueUnlock {
public:
    explicit CatalogueUnlock(Database& db) : db_(db) {}

    // Opens the catalogue at path with the build key. A file that does not
    // open with it but carries the header of one keyed from a password is
    // left closed for unlock(). Throws as Database::open does otherwise, and
    // the "damaged" StoreError for such a file shorter than its first page.
    void open(const QString& path, Database::Opener opener = Database::Opener::Program);
    // Whether the file waits for the password that keys it.
    bool keyedFile() const { return keyedFile_; }
    // Whether a password must be typed before the catalogue is used: the file
    // is keyed from one, or a program password is stored. Throws StoreError.
    bool passwordRequired();
    // Whether password admits the user: it opens the file keyed from it, or
    // it matches the stored program password. A wrong password, the empty one
    // for a keyed file, and a file whose header went away all give false; a
    // damaged first page cannot be told from a wrong password.
    bool unlock(const QString& password);

    enum class Change { Changed, WrongPassword, Cancelled };
    using Progress = std::function<void(qint64 written, qint64 total)>;
    // Sets the program password to newPassword (the empty one removes it)
    // when oldPassword matches the stored one. The file is re-keyed unless it
    // stays under the build key; progress is called from the first moment of
    // re-keying on (only then). When cancel is set before the re-keyed copy
    // replaces the file, the old file stays untouched and open: Cancelled.
    // Throws StoreError with the old password and file in place on failure.
    Change changePassword(const QString& oldPassword, const QString& newPassword,
                          const Progress& progress = {}, const std::atomic_bool* cancel = nullptr);
    // The same on db, another connection to the file (the worker's), which
    // then holds the program's lock and is the only one open on the file.
    static Change ChangePassword(Database& db, const QString& oldPassword,
                                 const QString& newPassword, const Progress& progress = {},
                                 const std::atomic_bool* cancel = nullptr);

private:
    Database& db_;
    QString path_;
    Database::Opener opener_ = Database::Opener::Program;
    bool keyedFile_ = false;
};
