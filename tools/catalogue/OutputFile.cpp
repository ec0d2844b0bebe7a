/*
 * Lets a result appear at its target only when complete. The work is written under a temporary
 * name beside the target; place flushes it to disk and renames it. Until placed_ is set, the
 * destructor removes whatever was written, so an early exit or a throw leaves no partial result.
 */
#include "tools/catalogue/OutputFile.h"

#include "platform/DurableFile.h"
#include "tools/catalogue/ToolError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <unistd.h>

namespace {

QString Reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Every file of the tree at path to the disk at once (the file system's whole
// cache, as sync does for one file system).
QString SyncTree(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Reason(errno);
    const int rc = ::syncfs(fd);
    // Saved before close, which may change errno.
    const int error = errno;
    ::close(fd);
    return rc == 0 ? QString() : Reason(error);
}

} // namespace

OutputFile::OutputFile(const QString& target) : target_(QFileInfo(target).absoluteFilePath()) {
    const QFileInfo info(target_);
    // In the target's own directory because a rename cannot cross file systems. For /data/out.db
    // and process 812 this is /data/.out.db.part-812; the process ID keeps simultaneous runs
    // apart.
    path_ = info.absoluteDir().filePath(
        QStringLiteral(".%1.part-%2").arg(info.fileName()).arg(QCoreApplication::applicationPid()));
}

OutputFile::~OutputFile() {
    if (!placed_) {
        RemoveTree(path_);
        QFile::remove(path_ + QStringLiteral("-journal"));
    }
}

// The data is flushed before the rename, so the final name does not come to stand for unwritten
// contents.
void OutputFile::place(bool replace) {
    const bool directory = QFileInfo(path_).isDir();
    const QString synced = directory ? SyncTree(path_) : SyncFile(path_);
    if (!synced.isEmpty())
        throw ToolError(QStringLiteral("无法把“%1”写到磁盘上：%2").arg(target_, synced),
                        ExitProblems);
    const QByteArray from = QFile::encodeName(path_);
    const QByteArray to = QFile::encodeName(target_);
    int rc;
    // RENAME_NOREPLACE makes the kernel refuse an existing target with EEXIST in the same step,
    // leaving no gap between a check and the rename.
    if (replace)
        rc = std::rename(from.constData(), to.constData());
    else
        rc = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
    if (rc != 0) {
        const int error = errno;
        if (error == EEXIST)
            throw ToolError(QStringLiteral("目标“%1”已经存在，没有覆盖它").arg(target_),
                            ExitProblems);
        throw ToolError(QStringLiteral("无法把结果放到“%1”：%2").arg(target_, Reason(error)),
                        ExitProblems);
    }
    placed_ = true;
    SyncDirectory(QFileInfo(target_).absolutePath());
}

void RemoveTree(const QString& path) {
    // A link to a directory is removed itself, not followed. isSymLink is also asked below because
    // exists is false for a dangling link.
    const QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(path);
}
