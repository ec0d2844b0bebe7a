#pragma once

#include <QtGlobal>

class Database;
class QString;

// The two marks a command sets on an existing row: a folder's lock and a
// picture's bookmark.

// Stores a folder's password (already in stored form; empty removes the lock)
// and the kind that goes with it: Folder 2 with a password, 1 without. Throws
// StoreError when the row is not there, so no caller claims a lock the file
// does not hold.
void SetFolderPassword(Database& db, qint32 id, const QString& storedPassword);

// Stores a row's bookmark flag; a row that is not there is left alone.
void SetBookmark(Database& db, qint32 id, bool value);
