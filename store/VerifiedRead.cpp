#include "store/VerifiedRead.h"

#include "store/Database.h"
#include "store/StoreError.h"

#include <QStringLiteral>
#include <sqlite3.h>

VerifiedRead::VerifiedRead(Database& db) : db_(db) {
    // Inside a caller's transaction the mark lasts until that one ends.
    if (!sqlite3_get_autocommit(db_.handle()))
        return;
    const int rc = sqlite3_exec(db_.handle(), "BEGIN", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw db_.failure(QStringLiteral("读取"), rc);
    began_ = true;
}

VerifiedRead::~VerifiedRead() {
    end("ROLLBACK");
}

void VerifiedRead::verify() {
    // Any page will do: a marked pager refuses every request, cached pages included.
    const int rc =
        sqlite3_exec(db_.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // The mark carries no reason of its own (a plain SQLITE_ERROR): the page was damaged.
        const StoreError error =
            db_.failure(QStringLiteral("读取"), (rc & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
        end("ROLLBACK");
        throw error;
    }
    end("COMMIT");
}

void VerifiedRead::end(const char* sql) noexcept {
    if (!began_)
        return;
    began_ = false;
    if (sqlite3_get_autocommit(db_.handle()))
        return;
    if (sqlite3_exec(db_.handle(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}
