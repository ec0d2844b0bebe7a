#pragma once

#include "platform/FileError.h"

#include <QByteArray>

// A regular file opened for reading by the bytes of its path, links followed.
// Anything else a path can name (a FIFO, a device, a socket, a directory) is
// refused before it is opened, so that a reader never waits in open() for a
// writer or reads without end; opening does not block either, and the file
// opened is checked again, so a name swapped meanwhile is refused too.
class RegularFile {
public:
    // Throws FileError with the reason alone, in words for the user; the
    // caller names the file.
    explicit RegularFile(const QByteArray& path);
    ~RegularFile();
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    qint64 size() const { return size_; }
    // The file's bytes to its end, as many as it holds when read. Throws
    // FileError(reason) on a read error, and when it grew past limit bytes.
    QByteArray readAll(qint64 limit);
    // At most count bytes from where the last read ended; fewer at the end.
    QByteArray read(qint64 count);

private:
    int fd_ = -1;
    qint64 size_ = 0;
};

// What a file of this mode (st_mode) is in words, "一个目录", "一个命名管道（FIFO）"
// and so on; an empty text for a regular file and for a kind without a name.
QString FileKind(unsigned mode);

// Why a path could not be opened or entered, from the system's error number.
QString FileErrorReason(int error);
