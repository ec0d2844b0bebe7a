#include "catalogue/maintenance/Export.h"

#include "catalogue/maintenance/ExportNames.h"
#include "catalogue/maintenance/LockedFolders.h"
#include "catalogue/maintenance/MaintenanceError.h"
#include "catalogue/maintenance/OutputFile.h"
#include "catalogue/maintenance/PictureStream.h"
#include "platform/SystemError.h"
#include "store/NoteRows.h"
#include "store/StoreError.h"

#include <cerrno>
#include <fcntl.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

namespace {

// What the file system may refuse for one name alone: that picture or folder
// is listed and left out, the rest is written. Any other failure (a full
// disk, an I/O error) ends the export.
bool RefusesTheName(int error) {
    return error == ENAMETOOLONG || error == EILSEQ || error == EINVAL || error == EEXIST;
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Writes size bytes to fd; errno is set when it returns false.
bool WriteAll(int fd, const char* data, qint64 size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

// Everything taken out of the catalogue is the user's alone (0600 files,
// 0700 directories, less by the umask): a picture out of the file loses the
// file's key and its folder's lock, and the tool cannot know whom the user
// would show it to. Opening it up is a chmod away.
constexpr mode_t FileMode = S_IRUSR | S_IWUSR;
constexpr mode_t DirectoryMode = S_IRWXU;

class Exporter {
public:
    Exporter(Database& db, const CatalogueTree& tree, const LockedFolders& locks,
             const WorkControl& work)
        : db_(db), tree_(tree), locks_(locks), work_(work),
          progress_(work, QStringLiteral("导出"), 0, TotalBytes(tree)) {}

    // Writes top's note and everything under it into the empty directory
    // root. Each directory is entered from the one above it, so only one
    // name at a time is limited in length, never the depth of the tree; the
    // walk keeps one directory open and no stack of calls.
    void exportTree(qint32 top, const QByteArray& root) {
        Descriptor dir(::open(root.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (dir.get() < 0)
            throw failure(root, errno);
        struct Frame {
            const std::vector<const TreeItem*>* children;
            std::vector<ExportName> names;
            size_t next;
        };
        std::vector<Frame> stack;
        std::unordered_set<qint32> entered{top};
        const auto enter = [&](qint32 folder) {
            writeNote(folder, dir.get(), FolderNoteName);
            const std::vector<const TreeItem*>& children = tree_.children(folder);
            stack.push_back({&children, ExportNames(children), 0});
        };
        enter(top);
        while (!stack.empty()) {
            work_.throwIfStopped();
            Frame& frame = stack.back();
            if (frame.next == frame.children->size()) {
                stack.pop_back();
                if (!stack.empty()) {
                    dir.reset(::openat(dir.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                    if (dir.get() < 0)
                        throw failure(root, errno);
                }
                continue;
            }
            const size_t i = frame.next++;
            const TreeItem& item = *(*frame.children)[i];
            const QByteArray name = frame.names[i].bytes;
            if (item.isFolder() &&
                (!entered.insert(item.id).second || (item.isLocked() && !locks_.admitted(item))))
                continue;
            if (frame.names[i].changed)
                report(item, QStringLiteral("renamed"),
                       QStringLiteral("改名为“%1”").arg(NameText(QString::fromUtf8(name))),
                       QString::fromUtf8(name));
            if (!item.isFolder()) {
                exportPicture(item, dir.get(), name);
                continue;
            }
            if (::mkdirat(dir.get(), name.constData(), DirectoryMode) != 0) {
                refuse(item, name, errno);
                continue;
            }
            const int inner = ::openat(dir.get(), name.constData(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                throw failure(name, errno);
            dir.reset(inner);
            ++summary_.folders;
            enter(item.id);
        }
    }

    ExportSummary summary_;

    void report(const TreeItem& item, const QString& event, const QString& what,
                const QString& name = {}) {
        summary_.listed.push_back({&item, event, what, name});
    }

private:
    static qint64 TotalBytes(const CatalogueTree& tree) {
        qint64 total = 0;
        for (const TreeItem& item : tree.items())
            if (!item.isFolder())
                total += item.picBytes;
        return total;
    }

    MaintenanceError failure(const QByteArray& name, int error) const {
        return MaintenanceError(
            QStringLiteral("无法写入“%1”：%2，导出没有完成，没有留下不完整的结果")
                .arg(QFile::decodeName(name), SystemErrorText(error)),
            MaintenanceError::Kind::Failed);
    }

    // A name the file system would not take: listed and left out, unless the
    // failure is not the name's.
    void refuse(const TreeItem& item, const QByteArray& name, int error) {
        if (!RefusesTheName(error))
            throw failure(name, error);
        ++summary_.unwritten;
        report(item, QStringLiteral("unwritten"),
               QStringLiteral("无法写入“%1”（%2），没有导出")
                   .arg(NameText(QFile::decodeName(name)), SystemErrorText(error)));
    }

    void exportPicture(const TreeItem& item, int dir, const QByteArray& name) {
        Descriptor file(::openat(dir, name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode));
        if (file.get() < 0) {
            refuse(item, name, errno);
            return;
        }
        int writeError = 0;
        PictureStream stream([&](const char* data, qint64 size) {
            if (WriteAll(file.get(), data, size))
                return true;
            writeError = errno;
            return false;
        });
        bool whole = false;
        try {
            whole = ReadPicture(db_, item, stream, work_);
        } catch (const StoreError& e) {
            file.reset();
            ::unlinkat(dir, name.constData(), 0);
            ++summary_.damaged;
            report(item, QStringLiteral("damaged"),
                   QStringLiteral("图片已损坏，没有导出：%1").arg(e.text()));
            return;
        }
        if (!whole)
            throw failure(name, writeError);
        file.reset();
        ++summary_.pictures;
        summary_.bytes += stream.total();
        progress_.add(1, stream.total());
        writeNote(item.id, dir, name + ".txt");
    }

    // The item's note as UTF-8 text, when it has one.
    void writeNote(qint32 id, int dir, const QByteArray& name) {
        if (id == 0)
            return;
        const QByteArray note = ReadItemNote(db_, id).toUtf8();
        if (note.isEmpty())
            return;
        Descriptor file(::openat(dir, name.constData(),
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, FileMode));
        if (file.get() < 0 || !WriteAll(file.get(), note.constData(), note.size()))
            throw failure(name, errno);
    }

    Database& db_;
    const CatalogueTree& tree_;
    const LockedFolders& locks_;
    const WorkControl& work_;
    StepCounter progress_;
};

} // namespace

void CheckNewExportDirectory(const QString& dest) {
    if (QFileInfo::exists(dest) || QFileInfo(dest).isSymLink())
        throw MaintenanceError(
            QStringLiteral("目标“%1”已经存在，没有导出；请给出一个新目录的名称").arg(dest),
            MaintenanceError::Kind::Failed);
    if (!QFileInfo(dest).absoluteDir().exists())
        throw MaintenanceError(QStringLiteral("目标“%1”所在的目录不存在").arg(dest),
                               MaintenanceError::Kind::Failed);
}

ExportSummary ExportTree(Database& db, const CatalogueTree& tree, const LockedFolders& locks,
                         qint32 top, const QString& dest, bool replaceEmpty,
                         const WorkControl& work) {
    Exporter exporter(db, tree, locks, work);
    for (const LockedFolders::Refused& refused : locks.refused())
        exporter.report(*refused.folder, QStringLiteral("skipped"), refused.reason);
    OutputFile output(dest);
    output.createDirectory();
    exporter.exportTree(top, QFile::encodeName(output.path()));
    // Only an empty directory can be replaced in one step: rename refuses
    // any other, so nothing of the user's is ever lost.
    output.place(replaceEmpty);
    return std::move(exporter.summary_);
}

// The folder --folder names: by its path in the tree, else by its ID.
const TreeItem& FindFolder(const CatalogueTree& tree, QString path) {
    while (path.endsWith(QLatin1Char('/')) && path.size() > 1)
        path.chop(1);
    std::vector<const TreeItem*> found;
    for (const TreeItem& item : tree.items())
        // The path only of a folder its last name could fit: a deep tree's
        // paths are long.
        if (item.isFolder() && tree.reachable(item) && path.endsWith(item.name) &&
            tree.path(item) == path)
            found.push_back(&item);
    bool isNumber = false;
    const qint32 id = path.toInt(&isNumber);
    if (found.empty() && isNumber)
        if (const TreeItem* item = tree.find(id); item && item->isFolder() && tree.reachable(*item))
            found.push_back(item);
    if (found.empty())
        throw MaintenanceError(QStringLiteral("图片库里没有目录“%1”").arg(NameText(path)),
                               MaintenanceError::Kind::Failed);
    if (found.size() > 1) {
        QStringList ids;
        for (const TreeItem* item : found)
            ids << QString::number(item->id);
        throw MaintenanceError(
            QStringLiteral("图片库里有 %1 个目录叫“%2”（ID %3）；请用 --folder ID 指定其中一个")
                .arg(found.size())
                .arg(NameText(path), ids.join(QStringLiteral("、"))),
            MaintenanceError::Kind::Failed);
    }
    return *found.front();
}
