/*
 * Wraps the POSIX calls for flushing, renaming, opening and creating files and for copying their
 * permissions. The functions that return a QString give an empty one on success and the reason
 * otherwise. CreateOwnerOnlyFile instead returns a descriptor, or -1 with the cause in errno.
 */
#include "platform/DurableFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return SystemErrorText(error);
}

QString Sync(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return Reason(errno);
    int rc;
    do
        rc = ::fsync(fd);
    while (rc != 0 && errno == EINTR);
    // Saved before close, which may overwrite errno.
    const int error = errno;
    ::close(fd);
    return rc == 0 ? QString() : Reason(error);
}

} // namespace

QString SyncFile(const QString& path) {
    return Sync(path, O_RDONLY);
}

// A rename or a new name is a change to the directory, so syncing the file alone does not make it
// durable.
QString SyncDirectory(const QString& path) {
    return Sync(path, O_RDONLY | O_DIRECTORY);
}

// rename replaces an existing target in one step, but fails when the two paths lie on different
// file systems.
QString ReplaceFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Reason(errno);
    return {};
}

// The ::open call has neither O_CREAT nor O_TRUNC: a missing file is an error, and an existing one
// is not emptied by it.
QString OpenInPlace(QFile& file, const QString& path) {
    int fd;
    // Never a wait: a FIFO without a reader fails at once instead.
    do
        fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Reason(errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return Reason(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return QStringLiteral("不是普通文件");
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds the QFile owns the descriptor and closes it; until then each failing path
    // closes it by hand.
    if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered,
                   QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    return {};
}

// A file that cannot be examined counts as having a single name.
int LinkCount(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 1;
    return static_cast<int>(st.st_nlink);
}

// O_EXCL makes an existing path, even a dangling link, an error. The file has owner-only
// permissions from the moment it exists, and the caller must close the descriptor.
int CreateOwnerOnlyFile(const QString& path) {
    int fd;
    do
        fd = ::open(QFile::encodeName(path).constData(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    while (fd < 0 && errno == EINTR);
    return fd;
}

QString MatchOwnerAndMode(const QString& path, const struct stat& like) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Reason(errno);
    // Only the permission bits are carried over: 04755 becomes 0755, without set-user-ID.
    mode_t mode = like.st_mode & 0777;
    // Owner and group where the user may set them (root, or a group the user
    // is in); otherwise the file stays the user's.
    if (::fchown(fd, like.st_uid, like.st_gid) != 0 && ::fchown(fd, uid_t(-1), like.st_gid) != 0)
        mode &= ~mode_t(S_IRWXG);
    // The mode is set after the group, so group bits are granted only to the intended group. Where
    // that group could not be set, 0664 has become 0604.
    const int rc = ::fchmod(fd, mode);
    const int error = errno;
    ::close(fd);
    return rc == 0 ? QString() : Reason(error);
}
