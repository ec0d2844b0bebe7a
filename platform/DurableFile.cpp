#include "platform/DurableFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <QFile>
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
    const int error = errno;
    ::close(fd);
    return rc == 0 ? QString() : Reason(error);
}

} // namespace

QString SyncFile(const QString& path) {
    return Sync(path, O_RDONLY);
}

QString SyncDirectory(const QString& path) {
    return Sync(path, O_RDONLY | O_DIRECTORY);
}

QString ReplaceFile(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        return Reason(errno);
    return {};
}
