#pragma once

#include <QString>
#include <vector>

class Database;

// One row as the maintenance work needs it: the tree's columns and the
// picture's size, never its bytes or the note.
struct TreeRow {
    qint32 id = 0;
    qint32 pid = 0;
    QString name;
    QString ext;
    int kind = 0;
    QString pass;
    QString picType; // SQLite's type of Pic: "blob", "null", ...
    qint64 picBytes = 0;

    bool isFolder() const { return kind != 0; }
    bool isLocked() const { return kind == 2; }
};

// Every row of PData by ID, without reading a picture's pages. Throws StoreError.
std::vector<TreeRow> ReadTreeRows(Database& db);

// The IDs of the folders stored as locked (Folder 2), through the index on
// Folder: no other row is read.
std::vector<qint32> ReadLockedFolderIds(Database& db);
