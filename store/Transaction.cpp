#include "store/Transaction.h"

#include "store/Database.h"
#include "store/Statement.h"

#include <sqlite3.h>

Transaction::Transaction(Database& db) : db_(db) {
    Execute(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (open_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    Execute(db_, "COMMIT");
    open_ = false;
}
