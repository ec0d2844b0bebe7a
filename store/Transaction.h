#pragma once

class Database;

// Several writes that stand or fall together: committed by commit(), rolled
// back when it goes out of scope uncommitted (a failure half-way).
class Transaction {
public:
    explicit Transaction(Database& db);
    // Never throws: it runs while an exception is on its way. A connection
    // closed meanwhile rolled back when it closed; a rollback that fails is
    // reported on standard error, and the writes stay uncommitted until the
    // connection closes (the next BEGIN reports the transaction still open).
    ~Transaction() noexcept;
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};
