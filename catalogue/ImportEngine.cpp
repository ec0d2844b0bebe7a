#include "catalogue/ImportEngine.h"

#include "catalogue/CatalogueItems.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectoryWalk.h"
#include "platform/FileNames.h"
#include "platform/GbkText.h"
#include "platform/RegularFile.h"
#include "store/ItemRows.h"
#include "store/PictureRows.h"
#include "store/StoreError.h"

#include <new>
#include <optional>
#include <QDir>
#include <QFileInfo>

namespace {

QString CutName(const QString& name) {
    return CutToGbkBytes(name, CatalogueItems::NameBytes);
}

// The extension with its dot, ASCII letters lower-cased; empty without a dot.
QString FileExt(const QString& fileName) {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    QString ext = fileName.mid(dot);
    for (QChar& c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return ext;
}

QByteArray JoinPath(const QByteArray& directory, const QByteArray& name) {
    return directory.endsWith('/') ? directory + name : directory + '/' + name;
}

// The text the error box shows for a failure.
QString FailureText(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("内存不足，操作没有完成");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
    }
    return {};
}

} // namespace

ImportEngine::ImportEngine(Database& store, BetweenFiles betweenFiles, QObject* parent)
    : ImportEngine(store, SystemDirectoryListing(), std::move(betweenFiles), parent) {}

ImportEngine::ImportEngine(Database& store, const DirectoryListing& listing,
                           BetweenFiles betweenFiles, QObject* parent)
    : QObject(parent), store_(store), listing_(listing), betweenFiles_(std::move(betweenFiles)),
      group_(store) {}

QString ImportEngine::itemName(const QString& fileName) {
    // The dot and a three-letter extension, whatever they are.
    return fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
}

bool ImportEngine::isAcceptedPicture(const QString& fileName) {
    const QString ext = FileExt(fileName);
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".bmp");
}

template <class Work> void ImportEngine::run(Work&& work) {
    cancelled_ = false;
    failure_ = nullptr;
    looked_.invalidate();
    latest_.clear();
    unreported_ = false;
    reported_ = 0;
    try {
        work();
    } catch (...) {
        failure_ = std::current_exception();
    }
    // At the end, at Cancel and before a failure is reported, what stands goes
    // into the file; a group the failure ended takes its items with it. A
    // commit that fails is the news then: it names the items lost.
    try {
        if (group_.stands())
            commitGroup();
        else
            withdrawGroup();
    } catch (...) {
        failure_ = std::current_exception();
    }
    if (failure_)
        emit failed(FailureText(failure_));
    emit finished();
}

bool ImportEngine::stopAsked() {
    if (betweenFiles_)
        betweenFiles_(reported_);
    if (group_.isDue())
        commitGroup();
    // The first file is reported at once, later ones at most every lookMs_.
    if (unreported_ && (!looked_.isValid() || looked_.elapsed() >= lookMs_)) {
        unreported_ = false;
        emit fileStarted(latest_);
        looked_.start();
    }
    return cancelled_ || (stopFlag_ && *stopFlag_);
}

void ImportEngine::starting(const QString& fileName) {
    latest_ = fileName;
    unreported_ = true;
}

void ImportEngine::commitGroup() {
    if (!group_.isOpen())
        return;
    try {
        group_.commit();
    } catch (const StoreError& e) {
        const qsizetype lost = groupIds_.size();
        const QString first = groupFirst_;
        withdrawGroup();
        if (lost <= 1)
            throw StoreError(QStringLiteral("无法把文件“%1”存入图片库：%2").arg(first, e.text()));
        throw StoreError(QStringLiteral("无法把文件“%1”及其后的 %2 个项目存入图片库：%3")
                             .arg(first)
                             .arg(lost - 1)
                             .arg(e.text()));
    }
    groupIds_.clear();
    groupFirst_.clear();
    groupHasPicture_ = false;
}

void ImportEngine::withdrawGroup() {
    group_.rollback();
    QList<qint32> ids;
    ids.reserve(groupIds_.size());
    for (auto id = groupIds_.crbegin(); id != groupIds_.crend(); ++id)
        ids << *id;
    groupIds_.clear();
    groupFirst_.clear();
    groupHasPicture_ = false;
    if (!ids.isEmpty())
        emit itemsWithdrawn(ids);
}

void ImportEngine::added(const ImportedItem& item, const QString& shown, qint64 bytes) {
    // An error names the group's first picture file, or its first directory.
    if (groupIds_.isEmpty() || (item.kind == ikPicture && !groupHasPicture_))
        groupFirst_ = shown;
    if (item.kind == ikPicture)
        groupHasPicture_ = true;
    groupIds_ << item.id;
    group_.wrote(bytes);
    ++reported_;
    emit itemAdded(item);
    if (group_.isDue())
        commitGroup();
}

qint32 ImportEngine::addFolder(qint32 parentId, const QString& name, const QString& shown) {
    group_.begin();
    const CatalogueItems::WrittenFolder row =
        CatalogueItems::writeFolderRow(store_, parentId, name);
    ImportedItem item;
    item.parentId = parentId;
    item.id = row.id;
    item.name = row.name;
    item.text = row.name;
    item.kind = ikFolder;
    added(item, shown, 0);
    return item.id;
}

void ImportEngine::addPicture(qint32 parentId, const QString& name, const QString& text,
                              const PictureSource& source) {
    const auto unreadable = [&](const QString& reason) {
        return FileError(QStringLiteral("无法读取文件“%1”：%2").arg(source.shown, reason));
    };
    // Regular files only, and never a wait in open(): a FIFO or a device named
    // like a picture is refused with the reason.
    std::optional<RegularFile> file;
    try {
        file.emplace(source.path);
    } catch (const FileError& e) {
        throw unreadable(e.text());
    }
    // Refused before it is read.
    try {
        CheckPictureSize(store_, file->size(), source.shown);
    } catch (const PictureTooLarge& e) {
        throw FileError(QStringLiteral("无法添加文件“%1”：%2").arg(source.shown, e.reason()));
    }
    const qint64 largest = LargestPictureBytes(store_);

    ItemRow row;
    row.pid = parentId;
    row.fname = CutName(name);
    row.ext = FileExt(FileNameText(LastName(source.path)));
    try {
        row.pic = file->readAll(largest);
    } catch (const FileError& e) {
        throw unreadable(e.text());
    }
    file.reset();
    // An empty file is an empty picture, not a missing one.
    if (row.pic.isNull())
        row.pic = QByteArray("");
    row.folder = ikPicture;
    row.note = source.note;
    group_.begin();
    row.id = NextItemId(store_);
    try {
        InsertItemRow(store_, row);
    } catch (const StoreError& e) {
        throw StoreError(
            QStringLiteral("无法把文件“%1”存入图片库：%2").arg(source.shown, e.text()));
    }
    ImportedItem item;
    item.parentId = parentId;
    item.id = row.id;
    item.name = row.fname;
    item.text = text;
    item.kind = ikPicture;
    added(item, source.shown, row.pic.size());
}

void ImportEngine::addFiles(qint32 folderId, const QStringList& paths) {
    run([&] {
        for (const QString& path : paths) {
            const QString fileName = QFileInfo(path).fileName();
            starting(fileName);
            if (stopAsked())
                break;
            const QString shown = QDir::toNativeSeparators(path);
            // The node shows the whole name; the record holds it cut.
            const QString name = itemName(fileName);
            addPicture(folderId, name, name, {FilePathBytes(path), shown, shown});
        }
    });
}

void ImportEngine::addDropped(qint32 folderId, const QList<QByteArray>& paths) {
    run([&] {
        for (const QByteArray& path : paths) {
            // By name only: a directory named like a picture is taken, and
            // reading it fails with a message.
            const QString fileName = FileNameText(LastName(path));
            if (!isAcceptedPicture(fileName)) {
                if (stopAsked())
                    break;
                continue;
            }
            starting(fileName);
            if (stopAsked())
                break;
            const QString shown = FilePathText(path);
            const QString name = itemName(fileName);
            addPicture(folderId, name, CutName(name), {path, shown, shown});
        }
    });
}

void ImportEngine::importDirectory(qint32 folderId, const QString& path) {
    run([&] {
        const QByteArray start = FilePathBytes(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        DirectoriesEntered entered;
        entered.enter(start);
        walkDirectory(folderId, start, entered);
    });
}

void ImportEngine::walkDirectory(qint32 targetId, const QByteArray& path,
                                 DirectoriesEntered& entered) {
    if (stopAsked())
        return;
    const QString pathText = FilePathText(path);
    const std::vector<DirectoryEntry> entries = listing_.list(path, pathText);
    // Only a directory with an accepted file of its own gets a folder; the
    // folders of its subdirectories otherwise go into the target.
    qint32 holderId = targetId;
    for (const DirectoryEntry& entry : entries) {
        const bool picture = !entry.isDirectory && isAcceptedPicture(entry.text);
        if (picture)
            starting(entry.text);
        if (stopAsked())
            return;
        if (!picture)
            continue;
        if (holderId == targetId)
            holderId = addFolder(targetId, FileNameText(LastName(path)), pathText);
        const QByteArray file = JoinPath(path, entry.name);
        addPicture(holderId, itemName(entry.text), CutName(itemName(entry.text)),
                   {file, FilePathText(file), entry.text});
    }
    for (const DirectoryEntry& entry : entries) {
        if (stopAsked())
            return;
        if (!entry.isDirectory)
            continue;
        const QByteArray directory = JoinPath(path, entry.name);
        if (entered.enter(directory))
            walkDirectory(holderId, directory, entered);
    }
}
