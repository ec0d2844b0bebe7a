/*
 * Reading and writing share one query, so both settle on the PassW row with the lowest rowid.
 */
#include "store/ProgramPassword.h"

#include "store/Statement.h"

namespace {
constexpr const char* FirstRow = "SELECT rowid, Pass FROM PassW ORDER BY rowid LIMIT 1";
}

QString ReadProgramPassword(Database& db) {
    Statement first(db, FirstRow);
    return first.step() ? first.text(1) : QString();
}

void StoreProgramPassword(Database& db, const QString& stored) {
    Statement first(db, FirstRow);
    if (first.step()) {
        Statement update(db, "UPDATE PassW SET Pass = ? WHERE rowid = ?");
        // first still stands on its row, so its rowid names the one to update; later rows keep
        // their Pass.
        update.bind(1, stored).bind(2, first.integer(0)).run();
    } else {
        Statement insert(db, "INSERT INTO PassW (Pass) VALUES (?)");
        insert.bind(1, stored).run();
    }
}
