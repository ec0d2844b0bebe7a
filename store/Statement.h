#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

struct sqlite3_stmt;
class Database;

// One prepared statement with bound parameters, finalized when it goes out of
// scope, also when a step failed. Failures throw StoreError naming the file.
class Statement {
public:
    Statement(Database& db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, as in SQLite. A value SQLite does not take
    // (above its length limit) throws StoreError; nothing is bound as NULL.
    Statement& bind(int index, qint64 value);
    Statement& bind(int index, const QString& value);
    Statement& bind(int index, const QByteArray& value); // a null array binds NULL
    Statement& bindNull(int index);

    // Advances to the next row; false at the end. Throws on failure.
    bool step();
    // Runs a statement that returns no rows.
    void run();

    qint64 integer(int column) const;
    QString text(int column) const;
    // A null array for NULL. Every page this row's columns were read from passed
    // the cipher's page check, or this throws the "damaged" StoreError.
    QByteArray bytes(int column) const;
    bool isNull(int column) const;

private:
    [[nodiscard]] bool writes() const;
    // Throws when a bind did not take its value.
    void bound(int rc);

    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    // Bound byte arrays, held (shared, not copied) until the statement is done,
    // so SQLite can read a large picture straight from the caller's buffer.
    std::vector<QByteArray> held_;
};

// Throws the "damaged" StoreError when a page read since the open read
// transaction began failed the cipher's check. Call it while the reading
// statement or blob handle still holds that transaction open.
void CheckReadPages(Database& db);

// Runs one statement without parameters or results.
void Execute(Database& db, const QByteArray& sql);
