#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

class Database;

// Many rows written in groups, one transaction each, so that a long import
// does not pay a commit's syncs per row. A group opens with its first row and
// is due once it is half a second old or holds 64 MB: a crash loses at most
// the rows of the last moments, and never damages the file. The caller also
// commits at its end, at Cancel and before it reports an error.
class GroupedCommit {
public:
    struct Bounds {
        qint64 milliseconds = 500;
        qint64 bytes = 64 * 1024 * 1024;
    };
    explicit GroupedCommit(Database& db) : GroupedCommit(db, Bounds{}) {}
    GroupedCommit(Database& db, Bounds bounds);
    // A group still open is rolled back: its rows were never reported stored.
    ~GroupedCommit();
    GroupedCommit(const GroupedCommit&) = delete;
    GroupedCommit& operator=(const GroupedCommit&) = delete;

    // For the groups opened from now on.
    void setBounds(Bounds bounds) { bounds_ = bounds; }
    // Before a row: opens a group unless one is open.
    void begin();
    // After a row of so many bytes.
    void wrote(qint64 bytes);
    bool isOpen() const { return open_; }
    // Whether the open group passed one of its bounds.
    bool isDue() const;
    // Whether the rows of the open group still stand: a failed statement may
    // have ended the transaction (a full disk, an I/O error).
    bool stands() const;
    // Commits the open group, if any. Throws StoreError after rolling the
    // group back when the commit fails.
    void commit();
    void rollback();

private:
    Database& db_;
    Bounds bounds_;
    bool open_ = false;
    qint64 bytes_ = 0;
    QElapsedTimer age_;
};
