#include "catalogue/maintenance/OutputFile.h"

#include "platform/DurableFile.h"
#include "platform/SystemError.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>
#include <vector>

namespace {

// Every file of the tree at path to the disk at once (the file system's whole
// cache, as sync does for one file system).
QString SyncTree(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return SystemErrorText(errno);
    const int rc = ::syncfs(fd);
    const int error = errno;
    ::close(fd);
    return rc == 0 ? QString() : SystemErrorText(error);
}

// What of the target's name its temporary name keeps: all of it, unless the
// temporary name, with a process ID and SQLite's "-journal" after it, would
// be longer than a directory takes; then its first bytes, cut at a character.
QByteArray NameKept(const QString& name) {
    constexpr qsizetype Longest = 255 - qsizetype(sizeof(".") - 1) -
                                  qsizetype(sizeof(".part-") - 1) - 10 -
                                  qsizetype(sizeof("-journal") - 1);
    const QByteArray bytes = QFile::encodeName(name);
    if (bytes.size() <= Longest)
        return bytes;
    qsizetype end = Longest;
    while (end > 0 && (uchar(bytes[end]) & 0xC0) == 0x80)
        --end;
    return bytes.left(end);
}

QByteArray PartPrefix(const QString& name) {
    return "." + NameKept(name) + ".part-";
}

// The process ID a partial output's name carries (".NAME.part-PID", or its
// journal), or 0 when name is none of them.
pid_t PartOwner(const QByteArray& name, const QByteArray& prefix) {
    if (!name.startsWith(prefix))
        return 0;
    QByteArray digits = name.mid(prefix.size());
    if (digits.endsWith("-journal"))
        digits.chop(8);
    bool ok = false;
    const qint64 pid = digits.toLongLong(&ok);
    if (!ok || pid <= 0 || pid > INT_MAX || QByteArray::number(pid) != digits)
        return 0;
    return pid_t(pid);
}

// Removes what killed runs left beside target: ours (by owner) and only of
// processes that are gone, so that a run still at work keeps its own.
void RemoveLeftovers(const QString& directory, const QString& name) {
    const QByteArray prefix = PartPrefix(name);
    DIR* dir = ::opendir(QFile::encodeName(directory).constData());
    if (!dir)
        return;
    std::vector<QByteArray> gone;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray entryName(entry->d_name);
        const pid_t pid = PartOwner(entryName, prefix);
        if (pid == 0 || pid == ::getpid())
            continue;
        struct stat info {};
        if (::fstatat(::dirfd(dir), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            info.st_uid != ::geteuid())
            continue;
        if (::kill(pid, 0) != 0 && errno == ESRCH)
            gone.push_back(entryName);
    }
    ::closedir(dir);
    for (const QByteArray& entryName : gone)
        RemoveTree(QDir(directory).filePath(QFile::decodeName(entryName)));
}

// Removes every entry of the directory fd but its subdirectories; the name
// of the first subdirectory left, empty when there is none. False on a failure.
bool EmptyOfFiles(int fd, QByteArray& subdirectory) {
    subdirectory.clear();
    const int listed = ::dup(fd);
    if (listed < 0)
        return false;
    DIR* dir = ::fdopendir(listed);
    if (!dir) {
        ::close(listed);
        return false;
    }
    ::rewinddir(dir);
    bool fine = true;
    while (const dirent* entry = ::readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
            fine = false;
            break;
        }
        if (S_ISDIR(info.st_mode)) {
            if (subdirectory.isEmpty())
                subdirectory = entry->d_name;
        } else if (::unlinkat(fd, entry->d_name, 0) != 0) {
            fine = false;
            break;
        }
    }
    ::closedir(dir);
    return fine;
}

} // namespace

OutputFile::OutputFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    RemoveLeftovers(info.absolutePath(), info.fileName());
    path_ = info.absoluteDir().filePath(QFile::decodeName(
        PartPrefix(info.fileName()) + QByteArray::number(QCoreApplication::applicationPid())));
}

OutputFile::~OutputFile() {
    if (!placed_) {
        RemoveTree(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }
}

int OutputFile::createFile() const {
    const int fd = CreateOwnerOnlyFile(path_);
    if (fd < 0)
        throw MaintenanceError(
            QStringLiteral("无法写入“%1”（%2）").arg(path_, SystemErrorText(errno)),
            MaintenanceError::Kind::Failed);
    return fd;
}

void OutputFile::createDirectory() const {
    if (::mkdir(QFile::encodeName(path_).constData(), S_IRWXU) != 0)
        throw MaintenanceError(
            QStringLiteral("无法建立目录“%1”：%2").arg(path_, SystemErrorText(errno)),
            MaintenanceError::Kind::Failed);
}

void OutputFile::place(bool replace, const std::optional<struct stat>& like) {
    const bool directory = QFileInfo(path_).isDir();
    if (like && !directory)
        if (const QString reason = MatchOwnerAndMode(path_, *like); !reason.isEmpty())
            throw MaintenanceError(QStringLiteral("无法给“%1”设置权限：%2").arg(target_, reason),
                                   MaintenanceError::Kind::Failed);
    const QString synced = directory ? SyncTree(path_) : SyncFile(path_);
    if (!synced.isEmpty())
        throw MaintenanceError(QStringLiteral("无法把“%1”写到磁盘上：%2").arg(target_, synced),
                               MaintenanceError::Kind::Failed);
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(target_);
    int rc;
    if (replace)
        rc = std::rename(from.constData(), to.constData());
    else
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw MaintenanceError(QStringLiteral("目标“%1”已经存在，没有覆盖它").arg(target_),
                                   MaintenanceError::Kind::Failed);
        throw MaintenanceError(
            QStringLiteral("无法把结果放到“%1”：%2").arg(target_, SystemErrorText(error)),
            MaintenanceError::Kind::Failed);
    }
    placed_ = true;
    SyncDirectory(QFileInfo(target_).absolutePath());
}

void RemoveTree(const QString& path) {
    const QByteArray top = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(top.constData(), &info) != 0)
        return;
    if (!S_ISDIR(info.st_mode)) {
        ::unlink(top.constData());
        return;
    }
    // Down to the first directory that holds no directory, emptied; then up
    // one step to remove it. The names on the way down are kept, not a path,
    // so that a tree deeper than the longest path goes too.
    int fd = ::open(top.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<QByteArray> down;
    for (;;) {
        QByteArray subdirectory;
        if (!EmptyOfFiles(fd, subdirectory))
            break;
        if (!subdirectory.isEmpty()) {
            const int inner = ::openat(fd, subdirectory.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                break;
            ::close(fd);
            fd = inner;
            down.push_back(subdirectory);
            continue;
        }
        if (down.empty())
            break;
        const int outer = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (outer < 0)
            break;
        ::close(fd);
        fd = outer;
        if (::unlinkat(fd, down.back().constData(), AT_REMOVEDIR) != 0)
            break;
        down.pop_back();
    }
    ::close(fd);
    ::rmdir(top.constData());
}

QString FollowedOnce(const QString& path, const QString& what, MaintenanceError::Kind kind) {
    const QFileInfo info(QFileInfo(path).absoluteFilePath());
    if (!info.isSymLink())
        return info.absoluteFilePath();
    if (!info.exists())
        throw MaintenanceError(
            QStringLiteral("%1“%2”是一个符号链接，它指向的文件不存在").arg(what, info.filePath()),
            kind);
    return info.canonicalFilePath();
}
