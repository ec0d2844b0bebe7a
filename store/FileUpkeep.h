#pragma once

#include <functional>
#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

class Database;

// What the catalogue file itself needs looked at or done, beside its rows.
// stop is asked while a statement runs; true interrupts it, and the
// StoreError it then throws is the caller's to tell apart.

// SQLite's own check of the file, reading every page in use through the
// cipher's page check, in one read: its lines for what is wrong (at most
// limit of them), empty when the file is whole. Throws StoreError when the
// check cannot run to its end (a damaged page it could not step over).
QStringList IntegrityProblems(Database& db, int limit, const std::function<bool()>& stop);

// Rebuilds the file without the pages of deleted rows, through the rollback
// journal: a crash or an interruption on the way leaves it as it was.
void CompactFile(Database& db, const std::function<bool()>& stop);

// The file's bytes as they lie on the disk (encrypted), read through the
// connection's own file handle: no second descriptor is opened, so no lock
// SQLite holds for this process is dropped by closing one. Call them inside
// a ReadTransaction. Throw StoreError.
qint64 CatalogueFileSize(Database& db);
void ReadCatalogueFile(Database& db, char* into, qint64 size, qint64 offset);
