#pragma once

#include <QString>

// Keeps a second copy of the program off a catalogue that one copy has open.
// It is an advisory lock on the whole file, held through a descriptor of its
// own: it goes when the process goes (kill -9 included, so no stale lock is
// left behind), needs no file beside the catalogue (the directory may be
// read-only), works on a read-only file, and is separate from the byte-range
// locks SQLite takes, so other readers of the file (a backup) are not kept out.
class CatalogueLock {
public:
    CatalogueLock() = default;
    ~CatalogueLock();
    CatalogueLock(const CatalogueLock&) = delete;
    CatalogueLock& operator=(const CatalogueLock&) = delete;
    // The lock moves with its descriptor: re-keying takes it on the new file
    // before that file replaces the old one, and hands it to the connection.
    CatalogueLock(CatalogueLock&& other) noexcept;
    CatalogueLock& operator=(CatalogueLock&& other) noexcept;

    // False when another holder has the file. A file that cannot be opened or
    // a file system without locks is not refused here: the open that follows
    // reports the first, and SQLite's own locking still guards the second.
    bool acquire(const QString& path);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};
