/*
 * Reads PData rows into plain structs and ID lists, for callers that need the tree but not its
 * pictures. Each function runs one SELECT to its end and returns the results by value.
 */
#include "store/TreeRows.h"

#include "store/Statement.h"

std::vector<TreeRow> ReadTreeRows(Database& db) {
    std::vector<TreeRow> rows;
    // typeof() and length() of Pic are answered from the record's header:
    // no picture's pages are read here.
    Statement select(db, "SELECT ID, PID, FName, Ext, Folder, Pass, typeof(Pic), length(Pic) "
                         "FROM PData ORDER BY ID");
    while (select.step()) {
        TreeRow& row = rows.emplace_back();
        // The numbers follow the order of the SELECT list, so a column added in the middle there
        // shifts those after it here.
        row.id = qint32(select.integer(0));
        row.pid = qint32(select.integer(1));
        row.name = select.text(2);
        row.ext = select.text(3);
        row.kind = int(select.integer(4));
        row.pass = select.text(5);
        row.picType = select.text(6);
        row.picBytes = select.integer(7);
    }
    return rows;
}

std::vector<qint32> ReadLockedFolderIds(Database& db) {
    std::vector<qint32> ids;
    Statement select(db, "SELECT ID FROM PData WHERE Folder = 2");
    while (select.step())
        ids.push_back(qint32(select.integer(0)));
    return ids;
}
