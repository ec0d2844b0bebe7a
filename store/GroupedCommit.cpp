/*
 * Keeps one write transaction open across many rows: begin before a row, wrote after it, commit
 * once isDue says so. open_ is this object's own view, while SQLite's autocommit flag shows
 * whether the transaction still exists.
 */
#include "store/GroupedCommit.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <sqlite3.h>

GroupedCommit::GroupedCommit(Database& db, Bounds bounds) : db_(db), bounds_(bounds) {}

GroupedCommit::~GroupedCommit() {
    rollback();
}

void GroupedCommit::begin() {
    if (open_)
        return;
    // IMMEDIATE takes the write lock now, so a busy file fails before any row is written and open_
    // stays false.
    Execute(db_, "BEGIN IMMEDIATE");
    open_ = true;
    bytes_ = 0;
    age_.start();
}

void GroupedCommit::wrote(qint64 bytes) {
    bytes_ += bytes;
}

bool GroupedCommit::isDue() const {
    return open_ && (bytes_ >= bounds_.bytes || age_.elapsed() >= bounds_.milliseconds);
}

bool GroupedCommit::stands() const {
    return open_ && db_.isOpen() && !sqlite3_get_autocommit(db_.handle());
}

void GroupedCommit::commit() {
    if (!open_)
        return;
    if (!stands()) {
        // Cleared before throwing, so the next begin starts a fresh group.
        open_ = false;
        throw db_.failure(QStringLiteral("写入"), SQLITE_ABORT);
    }
    try {
        Execute(db_, "COMMIT");
    } catch (...) {
        rollback();
        throw;
    }
    open_ = false;
}

void GroupedCommit::rollback() {
    if (!open_)
        return;
    open_ = false;
    if (db_.isOpen() && !sqlite3_get_autocommit(db_.handle()))
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}
