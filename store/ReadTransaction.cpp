/*
 * Opens a read transaction, pins it with a first read, and closes it through end() or the
 * destructor. open_ says whether this object still has a read to end, SQLite's autocommit flag
 * whether a transaction is really running; both are asked before ending one. Wait() retries the
 * constructor for as long as it throws Busy.
 */
#include "store/ReadTransaction.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <cstdio>
#include <QThread>
#include <sqlite3.h>

namespace {

constexpr int BusyWaitMs = 10;

} // namespace

ReadTransaction::ReadTransaction(Database& db) : db_(db) {
    // A plain BEGIN is deferred: it takes no lock by itself.
    Execute(db_, "BEGIN");
    open_ = true;
    try {
        // A header value: reading it takes the read lock for the transaction.
        Statement version(db_, "PRAGMA data_version");
        version.step();
        version_ = version.integer(0);
    } catch (const StoreError& e) {
        open_ = false;
        // Read before the rollback, which sets the connection's code anew.
        const int code = sqlite3_errcode(db_.handle()) & 0xff;
        // No destructor runs after a throwing constructor, so the transaction is ended here,
        // unless SQLite already rolled it back.
        if (!sqlite3_get_autocommit(db_.handle()))
            sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        // The mask leaves the primary code: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            throw Busy(e.text());
        throw;
    }
}

ReadTransaction::~ReadTransaction() noexcept {
    if (!open_ || !db_.isOpen())
        return;
    sqlite3* handle = db_.handle();
    if (sqlite3_get_autocommit(handle))
        return;
    const int rc = sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        std::fprintf(stderr, "Vorlamo: ending a read failed: %s\n", sqlite3_errstr(rc));
}

void ReadTransaction::end() {
    if (!open_)
        return;
    open_ = false;
    if (db_.isOpen() && !sqlite3_get_autocommit(db_.handle()))
        Execute(db_, "COMMIT");
}

std::unique_ptr<ReadTransaction> ReadTransaction::Wait(Database& db,
                                                       const std::function<void()>& stop) {
    for (;;) {
        if (stop)
            stop();
        try {
            return std::make_unique<ReadTransaction>(db);
        } catch (const Busy&) {
            QThread::msleep(BusyWaitMs);
        }
    }
}
