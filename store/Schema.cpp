#include "store/Schema.h"

#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <QSet>
#include <QStringList>

namespace {

// Pic is declared last: a large value lives in a chain of overflow pages, and
// every column stored after it would be reached only by walking that chain.
// The PID index covers every column the tree needs, so loading the catalogue
// reads index pages only and never a picture's bytes.
const char* const SchemaStatements[] = {
    "CREATE TABLE PData ("
    " ID INTEGER PRIMARY KEY,"
    " PID INTEGER NOT NULL DEFAULT 0,"
    " FName TEXT NOT NULL DEFAULT '',"
    " Ext TEXT NOT NULL DEFAULT '',"
    " Folder INTEGER NOT NULL DEFAULT 0,"
    " BMark INTEGER NOT NULL DEFAULT 0,"
    " Pass TEXT NOT NULL DEFAULT '',"
    " Note TEXT NOT NULL DEFAULT '',"
    " Pic BLOB)",
    "CREATE INDEX PData_PID ON PData (PID, Folder, BMark, FName, Pass)",
    "CREATE INDEX PData_Folder ON PData (Folder)",
    // The bookmark list and the folders above its items at start-up, each
    // from its own small index, without a pass over every row.
    "CREATE INDEX PData_BMark ON PData (BMark, PID, Folder, FName, Pass) WHERE BMark <> 0",
    "CREATE INDEX PData_Folders ON PData (Folder, PID, BMark, FName, Pass) WHERE Folder <> 0",
    "CREATE TABLE PassW (Pass TEXT NOT NULL DEFAULT '')",
    "PRAGMA user_version = 1",
};

// A picture's thumbnail under the picture's own ID: it never outlives its
// picture, whoever deletes the row or replaces its bytes, and an ID given
// again to a new row starts without one.
const char* const ThumbnailStatements[] = {
    "CREATE TABLE Thumb (ID INTEGER PRIMARY KEY, Img BLOB NOT NULL)",
    "CREATE TRIGGER Thumb_Deleted AFTER DELETE ON PData"
    " BEGIN DELETE FROM Thumb WHERE ID = old.ID; END",
    "CREATE TRIGGER Thumb_Replaced AFTER UPDATE OF Pic ON PData"
    " BEGIN DELETE FROM Thumb WHERE ID = old.ID; END",
};

QSet<QString> ColumnsOf(Database& db, const char* table) {
    Statement info(db, (QByteArray("PRAGMA table_info(") + table + ")").constData());
    QSet<QString> columns;
    while (info.step())
        columns.insert(info.text(1));
    return columns;
}

} // namespace

void CreateSchema(Database& db) {
    for (const char* sql : SchemaStatements)
        Execute(db, sql);
    for (const char* sql : ThumbnailStatements)
        Execute(db, sql);
}

bool HasThumbnailTable(Database& db) {
    Statement find(db,
                   "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'Thumb'");
    return find.step() && find.integer(0) > 0;
}

void AddThumbnailTable(Database& db) {
    if (HasThumbnailTable(db))
        return;
    try {
        Transaction transaction(db);
        for (const char* sql : ThumbnailStatements)
            Execute(db, sql);
        transaction.commit();
    } catch (const StoreError&) {
        // A read-only file or a full disk: the catalogue is whole without the
        // table, and the grid makes its thumbnails each time without keeping them.
    }
}

void AddLoadingIndexes(Database& db) {
    const struct {
        const char* name;
        const char* sql;
    } wanted[] = {
        {"PData_PID", "CREATE INDEX PData_PID ON PData (PID, Folder, BMark, FName, Pass)"},
        {"PData_BMark", "CREATE INDEX PData_BMark ON PData (BMark, PID, Folder, FName, Pass) "
                        "WHERE BMark <> 0"},
        {"PData_Folders", "CREATE INDEX PData_Folders ON PData (Folder, PID, BMark, FName, Pass) "
                          "WHERE Folder <> 0"},
    };
    for (const auto& [name, sql] : wanted) {
        Statement present(db, "SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                              "name = ?");
        present.bind(1, QString::fromLatin1(name));
        present.step();
        if (present.integer(0) != 0)
            continue;
        try {
            Execute(db, sql);
        } catch (const StoreError&) {
            // A file opened read-only, or a full disk: the readers still work,
            // only more slowly, and the file is as it was.
        }
    }
}

void VerifySchema(Database& db) {
    const struct {
        const char* table;
        QStringList columns;
    } expected[] = {
        {"PData", {"ID", "PID", "FName", "Ext", "Pic", "Folder", "BMark", "Pass", "Note"}},
        {"PassW", {"Pass"}},
    };
    for (const auto& [table, columns] : expected) {
        const QSet<QString> present = ColumnsOf(db, table);
        if (present.isEmpty())
            throw StoreError(QStringLiteral("数据库文件“%1”里没有数据表 %2")
                                 .arg(db.path(), QString::fromLatin1(table)));
        for (const QString& column : columns)
            if (!present.contains(column))
                throw StoreError(QStringLiteral("数据库文件“%1”的数据表 %2 缺少字段 %3")
                                     .arg(db.path(), QString::fromLatin1(table), column));
    }
}
