#pragma once

#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/ItemRows.h"

#include <QTemporaryDir>

// A show.mdb of the test's own in a temporary directory, removed afterwards:
// a copy of one empty catalogue made once per test program.
class TestCatalogue {
public:
    TestCatalogue();
    QString path() const { return dir_.filePath(QStringLiteral("show.mdb")); }
    QString dirPath() const { return dir_.path(); }
    // A second connection for the test to write rows or read back what the program wrote.
    Database& db() { return db_; }

    qint32 addFolder(qint32 pid, const QString& name, TItemKind kind = ikFolder,
                     const QString& pass = {});
    qint32 addPicture(qint32 pid, const QString& name, const QByteArray& bytes = "x",
                      const QString& ext = QStringLiteral(".jpg"), bool bookmarked = false);
    void add(const ItemRow& row);

private:
    QTemporaryDir dir_;
    Database db_;
};

// The key the catalogue at path opens with for password, as start-up makes it:
// the build key for the empty password, else derived from the file's header.
CatalogueKey KeyFor(const QString& path, const QString& password);
// Puts the catalogue under password's key (the build key for the empty one),
// storing the password's digest with it, as the password command does.
void KeyWithPassword(Database& db, const QString& password);

// Test programs make password digests and key headers with libsodium's least
// Argon2id work; while one of these lives, with the program's own.
class RealKeyCost {
public:
    RealKeyCost();
    ~RealKeyCost();
    RealKeyCost(const RealKeyCost&) = delete;
    RealKeyCost& operator=(const RealKeyCost&) = delete;
};
