#pragma once

#include "store/StoreError.h"

#include <functional>
#include <memory>
#include <QtGlobal>

class Database;

// A read of several statements that sees the catalogue at one moment: while
// it is open no writer elsewhere can commit, and a journal left by a crashed
// writer has been rolled back. Ended when it goes; end() reports a failure.
class ReadTransaction {
public:
    // A writer elsewhere holds the file longer than the busy timeout.
    class Busy : public StoreError {
    public:
        using StoreError::StoreError;
    };

    // Begins it and takes SQLite's read lock at once. Throws StoreError, Busy
    // when a writer holds the file (see Wait).
    explicit ReadTransaction(Database& db);
    // Never throws: a failure half-way ends here with the read given up; a
    // connection closed meanwhile ended it when it closed.
    ~ReadTransaction() noexcept;
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    // Begins one, waiting while a writer elsewhere commits. stop is called
    // between two tries and may throw to give up.
    static std::unique_ptr<ReadTransaction> Wait(Database& db, const std::function<void()>& stop);

    // Changes whenever another connection committed since the last look.
    qint64 dataVersion() const { return version_; }
    // Ends the read; throws StoreError when SQLite refuses.
    void end();

private:
    Database& db_;
    bool open_ = false;
    qint64 version_ = 0;
};
