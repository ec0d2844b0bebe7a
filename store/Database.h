#pragma once

#include <memory>
#include <QByteArray>
#include <QString>

#include "store/CatalogueKey.h"
#include "store/CatalogueLock.h"
#include "store/StoreError.h"

struct sqlite3;

// The one connection to show.mdb. Opening keys the file, pins every cipher
// setting and proves the key with a first read, so a wrong key or a foreign
// file fails here and not at some later statement.
class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // How long a statement waits for another connection's lock before it fails.
    static constexpr int BusyTimeoutMs = 2000;

    // Who opens: the program holds its catalogue alone among copies of the
    // program; tools, tests and benchmarks open beside it.
    enum class Opener { Other, Program };

    // Opens an existing catalogue; never creates one. A symbolic link is
    // followed once, here: path() and everything done to the file afterwards
    // (re-keying included) is the link's target. The program's open also
    // removes what a killed re-keying left beside the file. Throws StoreError, and
    // CatalogueInUse when the program opens a catalogue another copy has open.
    // A key that does not decrypt the first page throws WrongKey.
    void open(const QString& path, const CatalogueKey& key, Opener opener = Opener::Other);
    // The same with a passphrase (the build key, or another in tools and tests).
    void open(const QString& path, const QByteArray& passphrase, Opener opener = Opener::Other);
    // Makes a new, empty catalogue at path and opens it; refuses an existing file.
    void create(const QString& path, const QByteArray& key);
    void close();
    // Opens path again with key after the file there was replaced (re-keying),
    // taking over lock, which the caller took on the new file before it moved in.
    void reopen(const CatalogueKey& key, CatalogueLock lock);

    bool isOpen() const { return db_ != nullptr; }
    // Whether the open file is keyed from the program password (not a passphrase).
    bool keyedByPassword() const { return keyedByPassword_; }
    // Whether this connection holds the program's lock on the file.
    bool holdsLock() const { return lock_.held(); }
    // The program's lock moves to another connection of this process to the
    // same file while that one works on it alone (re-keying on a worker): it
    // never lapses, so no second copy of the program gets in meanwhile. This
    // connection goes on without it.
    [[nodiscard]] CatalogueLock handOverLock() { return std::move(lock_); }
    void takeOverLock(CatalogueLock lock) { lock_ = std::move(lock); }
    const QString& path() const { return path_; }
    // The key the file is open with, for a second connection (work on another
    // thread), in locked memory of its own. Throws StoreError when not open.
    CatalogueKey keyCopy() const;
    // The same key in SQLCipher's raw form for this file: a passphrase is
    // derived here with the file's salt, so that opening the file again with
    // it costs no derivation (work on another thread hands it back this way).
    CatalogueKey preparedKey();
    // Changes whenever the connection opens anew (a re-keying reopens it): a
    // second connection made before then has the old file or key.
    quint64 generation() const { return generation_; }
    // SQLite's length limit for a value or row on this connection, which
    // bounds a stored picture; a second connection takes the first one's.
    int lengthLimit() const;
    void setLengthLimit(int bytes);
    sqlite3* handle() const;

    // A StoreError for the failed operation, worded from SQLite's result code.
    [[nodiscard]] StoreError failure(const QString& operation, int code) const;

private:
    void connect(const QString& path, const CatalogueKey& key, int flags);
    // Opens path_ afresh and keys it with key (the given key, or its raw form).
    void connectKeyed(int flags, const CatalogueKey& key);
    void applyCipherSettings(const CatalogueKey& key);
    void verify();

    sqlite3* db_ = nullptr;
    QString path_;
    // Kept for a second connection (openBeside), in locked memory like the key itself.
    std::unique_ptr<CatalogueKey> key_;
    quint64 generation_ = 0;
    CatalogueLock lock_;
    bool keyedByPassword_ = false;
};

// The key does not decrypt the file: a wrong key, or a file that is no catalogue.
class WrongKey : public StoreError {
public:
    using StoreError::StoreError;
};

// The file a catalogue path names: links resolved, absolute; the absolute
// path itself when nothing is there.
QString ResolveCataloguePath(const QString& path);

// The key the program opens show.mdb with (a build setting).
QByteArray DatabasePassword();
