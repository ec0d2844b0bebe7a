#pragma once

#include <QByteArray>
#include <QString>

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

    // Who opens: the program holds its catalogue alone among copies of the
    // program; tools, tests and benchmarks open beside it.
    enum class Opener { Other, Program };

    // Opens an existing catalogue; never creates one. Throws StoreError, and
    // CatalogueInUse when the program opens a catalogue another copy has open.
    void open(const QString& path, const QByteArray& key, Opener opener = Opener::Other);
    // Makes a new, empty catalogue at path and opens it; refuses an existing file.
    void create(const QString& path, const QByteArray& key);
    void close();

    bool isOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }
    sqlite3* handle() const;

    // A StoreError for the failed operation, worded from SQLite's result code.
    [[nodiscard]] StoreError failure(const QString& operation, int code) const;

private:
    void connect(const QString& path, const QByteArray& key, int flags);
    void applyCipherSettings(const QByteArray& key);

    sqlite3* db_ = nullptr;
    QString path_;
    CatalogueLock lock_;
};

// The key the program opens show.mdb with (a build setting).
QByteArray DatabasePassword();
