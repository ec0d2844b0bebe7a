#include "store/Transaction.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <cstdio>
#include <sqlite3.h>

Transaction::Transaction(Database& db) : db_(db) {
    Execute(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() noexcept {
    if (!open_ || !db_.isOpen())
        return;
    sqlite3* handle = db_.handle(); // open: does not throw
    if (sqlite3_get_autocommit(handle))
        return; // a failed statement ended it already
    const int rc = sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        // Nothing may be thrown from here; SQLite's own text carries no key.
        std::fprintf(stderr, "Vorlamo: rollback failed: %s\n", sqlite3_errstr(rc));
}

void Transaction::commit() {
    Execute(db_, "COMMIT");
    open_ = false;
}
