/*
 * Reads one directory into a sorted vector and, separately, remembers which directories a walk has
 * been in. Listing goes from stat through opendir and readdir, and a failure in these throws a
 * FileError naming the directory; DirectoriesEntered only compares device and inode numbers.
 */
#include "platform/DirectoryWalk.h"

#include "platform/FileNames.h"
#include "platform/RegularFile.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};

} // namespace

std::vector<DirectoryEntry> ListDirectory(const QByteArray& path, const QString& pathText) {
    const auto cannotEnter = [&](const QString& reason) {
        return FileError(QStringLiteral("无法进入目录“%1”：%2").arg(pathText, reason));
    };
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        throw cannotEnter(errno == ENOENT ? SystemErrorText(ENOENT, QStringLiteral("目录不存在"))
                                          : FileErrorReason(errno));
    if (!S_ISDIR(info.st_mode))
        throw cannotEnter(QStringLiteral("它不是目录"));
    const std::unique_ptr<DIR, DirCloser> dir(::opendir(path.constData()));
    if (!dir)
        throw cannotEnter(FileErrorReason(errno));
    const int fd = dirfd(dir.get());
    std::vector<DirectoryEntry> entries;
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared here and again after fstatat, which sets it for a dangling link; otherwise such a
    // link in last place would look like a failed read.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        DirectoryEntry& e = entries.emplace_back();
        e.name = name;
        e.text = FileNameText(name);
        // Relative to the open directory: the cost does not grow with the depth.
        struct stat target {};
        // Flags of 0 follow links. An entry that cannot be resolved stays in the list as a
        // non-directory.
        e.isDirectory = ::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode);
        errno = 0;
    }
    if (errno != 0)
        throw cannotEnter(FileErrorReason(errno));
    std::sort(entries.begin(), entries.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) {
        const int byText = a.text.compare(b.text, Qt::CaseInsensitive);
        // Names that differ only in case, such as "A" and "a", are ordered by their bytes, so the
        // result does not depend on the order readdir gave.
        return byText != 0 ? byText < 0 : a.name < b.name;
    });
    return entries;
}

bool DirectoriesEntered::enter(const QByteArray& path) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return true;
    // The insertion reports false when the pair is already there, which is how a second path to
    // the same directory is noticed.
    return entered_.insert({quint64(info.st_dev), quint64(info.st_ino)}).second;
}
