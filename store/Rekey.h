#pragma once

#include "store/StoreError.h"

#include <atomic>
#include <functional>
#include <QString>

class CatalogueKey;
class Database;

// What re-keying reports and asks on its way.
struct RekeyHooks {
    // Called now and then with the bytes written so far and the size of the old file.
    std::function<void(qint64 written, qint64 total)> progress;
    // Writes into the new copy, after the copy and before it replaces the old
    // file, so that those writes land together with the new key or not at all.
    std::function<void(Database& copy)> finish;
    // When set, re-keying stops before the new file replaces the old one.
    const std::atomic_bool* cancel = nullptr;
};

// Re-keying was cancelled: the old file is untouched and db still open on it.
class RekeyCancelled : public StoreError {
public:
    RekeyCancelled() : StoreError(QStringLiteral("已取消，密码没有修改，原来的图片库没有改变")) {}
};

// Puts show.mdb under another key without a moment in which a crash could
// lose it: every row is copied into a new file beside it under the new key,
// the copy is opened with that key and finished, flushed to disk, and then
// renamed over the old file in one step. Until the rename the old file is
// untouched and opens as before; after it the new one opens with the new key.
// Afterwards db is open on the new file (with the program's lock, if it held
// it). Throws StoreError, with db still open on the old file, when there is
// not enough free space beside it or when anything fails on the way, and
// RekeyCancelled when hooks.cancel was set before the rename.
void RekeyCatalogue(Database& db, const CatalogueKey& newKey, const RekeyHooks& hooks = {});

// Throws the "not enough space" StoreError when directory's disk has less than
// needed bytes free; RekeyCatalogue asks for the old file's size and a little more.
void CheckFreeSpace(const QString& directory, qint64 needed);

// The name of the new copy while it is written. A leftover one (a crash
// during an earlier re-keying) holds nothing that the catalogue needs, but
// holds all of it under the new key: the build key when the password was
// being removed.
QString RekeyCopyPath(const QString& catalogue);

// Removes a leftover copy and its journal; only while holding the catalogue's lock.
void RemoveRekeyLeftover(const QString& catalogue);
