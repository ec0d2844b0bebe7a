#pragma once

#include <QString>

struct sqlite3;

// Why an SQLite call failed (its result code, on the connection db, which may
// be null), in words for the user: the common causes in the program's words,
// SQLite's own text, and the system's where it had one, in brackets after them.
// A file that could not be opened is looked at (path, the database file, and
// its directory): SQLite's record of the system's error may be a later call's.
QString SqliteErrorText(sqlite3* db, int code, const QString& path = QString());
