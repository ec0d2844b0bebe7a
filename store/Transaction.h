#pragma once

class Database;

// Several writes that stand or fall together: committed by commit(), rolled
// back when it goes out of scope uncommitted (a failure half-way).
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool open_ = true;
};
