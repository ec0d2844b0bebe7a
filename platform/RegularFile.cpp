/*
 * Opens a path only if it leads to a regular file and reads it through a plain descriptor. The
 * constructor checks the type by path, opens, and checks again on the descriptor; read and readAll
 * then share that descriptor and its offset, so each goes on where the last one stopped. Failures
 * are thrown as FileError with a reason from NotRegular or FileErrorReason.
 */
#include "platform/RegularFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file of this type is not read; empty for a regular file.
QString NotRegular(mode_t mode) {
    if (S_ISREG(mode))
        return {};
    if (S_ISDIR(mode))
        return QStringLiteral("它是一个目录，不是图片文件");
    // FileKind has no words for some types, so the general sentence above stands in for them.
    const QString kind = FileKind(mode);
    if (kind.isEmpty())
        return QStringLiteral("它不是普通文件");
    return QStringLiteral("它是%1，不是普通文件").arg(kind);
}

} // namespace

QString FileKind(unsigned mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("一个目录");
    if (S_ISFIFO(mode))
        return QStringLiteral("一个命名管道（FIFO）");
    if (S_ISCHR(mode))
        return QStringLiteral("一个字符设备");
    if (S_ISBLK(mode))
        return QStringLiteral("一个块设备");
    if (S_ISSOCK(mode))
        return QStringLiteral("一个套接字");
    return {};
}

QString FileErrorReason(int error) {
    // The path names a file: not "no such file or directory".
    return SystemErrorText(error, error == ENOENT ? QStringLiteral("文件不存在")
                                                  : SystemErrorWords(error));
}

RegularFile::RegularFile(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        throw FileError(FileErrorReason(errno));
    if (const QString reason = NotRegular(info.st_mode); !reason.isEmpty())
        throw FileError(reason);
    // O_NONBLOCK keeps open() from waiting if the name has become a FIFO, O_NOCTTY keeps a
    // terminal from becoming the controlling one, and O_CLOEXEC keeps the descriptor out of
    // programs started later.
    fd_ = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0)
        throw FileError(FileErrorReason(errno));
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        // The destructor does not run when a constructor throws, so the descriptor has to be
        // closed here.
        const QString reason = NotRegular(info.st_mode);
        ::close(fd_);
        fd_ = -1;
        throw FileError(reason.isEmpty() ? FileErrorReason(errno) : reason);
    }
    // This is the size of the file actually opened, from fstat, not of the one the path named
    // earlier.
    size_ = info.st_size;
}

RegularFile::~RegularFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

QByteArray RegularFile::read(qint64 count) {
    // A negative count is taken as 0 and gives an empty result.
    QByteArray bytes(qMax<qint64>(count, 0), Qt::Uninitialized);
    qint64 filled = 0;
    // One ::read may return less than asked, so the loop goes on to the count or the end. With 30
    // bytes left and a count of 100, it gets 30, then 0, and the buffer is cut to 30.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(fd_, bytes.data() + filled, size_t(bytes.size() - filled));
        if (got == 0)
            break;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw FileError(FileErrorReason(errno));
        }
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

QByteArray RegularFile::readAll(qint64 limit) {
    const auto readSome = [this](char* into, qint64 room) {
        for (;;) {
            const ssize_t got = ::read(fd_, into, size_t(room));
            if (got >= 0)
                return qint64(got);
            if (errno != EINTR)
                throw FileError(FileErrorReason(errno));
        }
    };
    // The size stat gave, then whatever the file grew by meanwhile.
    QByteArray bytes(qMin(size_, limit), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < bytes.size()) {
        const qint64 got = readSome(bytes.data() + filled, bytes.size() - filled);
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    // Fewer bytes than expected means the end was already met: the file shrank.
    if (filled < qMin(size_, limit))
        return bytes;
    // A file of exactly limit bytes passes. With size 300 and limit 200, the first loop takes 200,
    // the next 100 bytes make 300, and that throws.
    char more[64 * 1024];
    while (const qint64 got = readSome(more, sizeof more)) {
        bytes.append(more, got);
        if (bytes.size() > limit)
            throw FileError(QStringLiteral("它在读取时变得太大"));
    }
    return bytes;
}
