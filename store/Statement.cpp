#include "store/Statement.h"

#include "store/Database.h"
#include "store/StoreError.h"

#include <sqlite3.h>

Statement::Statement(Database& db, const char* sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        throw db.failure(QStringLiteral("读取"), rc);
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

void Statement::bound(int rc) {
    // A value SQLite refuses (longer than its length limit) would otherwise
    // stay NULL and be written as if it were the value.
    if (rc != SQLITE_OK)
        throw db_.failure(writes() ? QStringLiteral("写入") : QStringLiteral("读取"), rc);
}

Statement& Statement::bind(int index, qint64 value) {
    bound(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::bind(int index, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    bound(sqlite3_bind_text64(stmt_, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bind(int index, const QByteArray& value) {
    if (value.isNull())
        return bindNull(index);
    const QByteArray& held = held_.emplace_back(value);
    bound(sqlite3_bind_blob64(stmt_, index, held.constData(), sqlite3_uint64(held.size()),
                              SQLITE_STATIC));
    return *this;
}

Statement& Statement::bindNull(int index) {
    bound(sqlite3_bind_null(stmt_, index));
    return *this;
}

bool Statement::writes() const {
    return !sqlite3_stmt_readonly(stmt_);
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw db_.failure(writes() ? QStringLiteral("写入") : QStringLiteral("读取"), rc);
}

void Statement::run() {
    while (step()) {
    }
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

QString Statement::text(int column) const {
    const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return QString::fromUtf8(data, sqlite3_column_bytes(stmt_, column));
}

QByteArray Statement::bytes(int column) const {
    QByteArray value;
    if (!isNull(column)) {
        const void* data = sqlite3_column_blob(stmt_, column);
        const int size = sqlite3_column_bytes(stmt_, column);
        value = size ? QByteArray(static_cast<const char*>(data), size) : QByteArray("");
    }
    CheckReadPages(db_);
    return value;
}

void CheckReadPages(Database& db) {
    // SQLCipher hands a page that fails its check back as zeros and only marks
    // the pager as failed; the statement reading it goes on, and the mark is
    // dropped when the read transaction ends. Nothing reads on after the last
    // page of a large value, so ask for one more page while the reader still
    // holds the transaction open: a marked pager refuses any page.
    const int rc =
        sqlite3_exec(db.handle(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        // The mark carries no reason of its own (a plain SQLITE_ERROR): the page was damaged.
        throw db.failure(QStringLiteral("读取"), rc == SQLITE_ERROR ? SQLITE_CORRUPT : rc);
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

void Execute(Database& db, const QByteArray& sql) {
    Statement(db, sql.constData()).run();
}
