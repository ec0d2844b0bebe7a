/*
 * Writes and reads the Note of one PData row, found by ID.
 */
#include "store/NoteRows.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <sqlite3.h>

bool WriteItemNote(Database& db, qint32 id, const QString& note) {
    Statement(db, "UPDATE PData SET Note = ? WHERE ID = ?").bind(1, note).bind(2, id).run();
    // SQLite counts matched rows, so storing the same text again still gives true.
    return sqlite3_changes(db.handle()) > 0;
}

QString ReadItemNote(Database& db, qint32 id) {
    Statement select(db, "SELECT Note FROM PData WHERE ID = ?");
    select.bind(1, id);
    return select.step() ? select.text(0) : QString();
}
