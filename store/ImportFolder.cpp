#include "store/ImportFolder.h"

#include "store/Database.h"
#include "store/Statement.h"
#include "store/Transaction.h"

namespace {

// Made when first needed: a catalogue that never took an import, or one made
// before this was kept, is whole without it.
const char* const TableStatements[] = {
    "CREATE TABLE IF NOT EXISTS ImportFolder"
    " (Slot INTEGER PRIMARY KEY CHECK (Slot = 1), ID INTEGER NOT NULL)",
    "CREATE TRIGGER IF NOT EXISTS ImportFolder_Deleted AFTER DELETE ON PData"
    " BEGIN DELETE FROM ImportFolder WHERE ID = old.ID; END",
};

bool HasTable(Database& db) {
    Statement find(
        db, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'ImportFolder'");
    return find.step() && find.integer(0) > 0;
}

} // namespace

qint32 ReadImportFolder(Database& db) {
    if (!HasTable(db))
        return 0;
    // Only a folder's row counts: a row changed by other tools is not taken
    // for a folder it no longer is.
    Statement select(db, "SELECT F.ID FROM ImportFolder AS F JOIN PData AS P ON P.ID = F.ID"
                         " WHERE F.Slot = 1 AND P.Folder <> 0");
    return select.step() ? qint32(select.integer(0)) : 0;
}

void KeepImportFolder(Database& db, qint32 folder) {
    Transaction transaction(db);
    for (const char* sql : TableStatements)
        Execute(db, sql);
    Statement(db, "INSERT OR REPLACE INTO ImportFolder (Slot, ID) VALUES (1, ?)")
        .bind(1, qint64(folder))
        .run();
    transaction.commit();
}
