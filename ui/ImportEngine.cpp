/*
 * Reads picture files from disk and writes each as a row of the store, telling listeners by
 * signals how far it is. The three public imports hand their loop to Run, which resets the shared
 * state, catches what the loop throws and closes with finished(). The loops ask Cancelled before
 * each file, and that call also lets pending events in. A file then goes through AddPicture, which
 * takes its id from AddItem, reads the bytes and inserts the row under that same id.
 */
#include "ui/ImportEngine.h"

#include "platform/DirectoryListing.h"
#include "platform/DirectoryWalk.h"
#include "platform/GbkText.h"
#include "store/ItemRows.h"
#include "store/PictureRows.h"
#include "store/StoreError.h"
#include "ui/ItemRec.h"

#include <new>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString CutName(const QString& name) {
    return CutToGbkBytes(name, ItemNameBytes);
}

// The extension with its dot, ASCII letters lower-cased; empty without a dot.
QString FileExt(const QString& fileName) {
    // The last dot counts: "a.b.JPG" gives ".jpg", and a name ending in a dot gives just ".".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return {};
    QString ext = fileName.mid(dot);
    for (QChar& c : ext)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return ext;
}

// The text the error box shows for a failure.
QString FailureText(std::exception_ptr failure) {
    // Rethrowing is how the type behind an exception_ptr is found again. bad_alloc stands before
    // std::exception because it derives from it and would otherwise be caught there. Anything else
    // leaves the text empty.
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

ImportEngine::ImportEngine(Database& store, QObject* parent)
    : ImportEngine(store, SystemDirectoryListing(), parent) {}

ImportEngine::ImportEngine(Database& store, const DirectoryListing& listing, QObject* parent)
    : QObject(parent), store_(store), listing_(listing) {}

// "photo.jpg" has 9 characters and keeps 5, "photo"; "a.b" would give -1. qMax turns that into 0,
// as left() returns the whole string for a negative count.
QString ImportEngine::ItemName(const QString& fileName) {
    // The dot and a three-letter extension, whatever they are.
    return fileName.left(qMax<qsizetype>(0, fileName.size() - 4));
}

bool ImportEngine::IsAcceptedPicture(const QString& fileName) {
    const QString ext = FileExt(fileName);
    return ext == QLatin1String(".jpg") || ext == QLatin1String(".bmp");
}

// cancelled_ is cleared here, so a cancel() made before the run has no effect on it. failure_ is
// set before failed() goes out, so a slot can already read failure(). What work throws stops here,
// and finished() follows on success, cancel and failure alike.
template <class Work> void ImportEngine::Run(Work&& work) {
    cancelled_ = false;
    failure_ = nullptr;
    try {
        work();
    } catch (...) {
        failure_ = std::current_exception();
        emit failed(FailureText(failure_));
    }
    emit finished();
}

// Events run first and the flag is read after them, so a cancel() they bring counts before the
// next file. No second run may start from such an event: both would share cancelled_ and failure_.
bool ImportEngine::Cancelled() {
    QCoreApplication::processEvents();
    return cancelled_;
}

qint32 ImportEngine::AddItem(qint32 parentId, const QString& name, const QString& text,
                             TItemKind kind) {
    ImportedItem item;
    item.parentId = parentId;
    item.id = NextItemId(store_);
    item.name = CutName(name);
    item.text = text;
    item.kind = kind;
    emit itemAdded(item);
    // A folder's row is complete here. A picture's row needs the file's bytes, so AddPicture
    // writes it with the id returned.
    if (kind != ikPicture) {
        ItemRow row;
        row.id = item.id;
        row.pid = parentId;
        row.fname = item.name;
        row.folder = kind;
        row.note = item.name;
        InsertItemRow(store_, row);
    }
    return item.id;
}

void ImportEngine::AddPicture(qint32 parentId, const QString& name, const QString& text,
                              const QString& fileName, const QString& note) {
    const qint32 id = AddItem(parentId, name, text, ikPicture);
    const QString shown = QDir::toNativeSeparators(fileName);
    const QFileInfo info(fileName);
    const auto unreadable = [&](const QString& reason) {
        return FileError(QStringLiteral("无法读取文件“%1”：%2").arg(shown, reason));
    };
    // Asked before open(), so a directory gets a message of its own.
    if (info.isDir())
        throw unreadable(QStringLiteral("它是一个目录，不是图片文件"));
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw unreadable(info.exists() ? file.errorString() : QStringLiteral("文件不存在"));
    // The size is checked before readAll(), so an oversized file is never loaded into memory. A
    // file of exactly the largest size passes.
    const qint64 largest = LargestPictureBytes(store_);
    if (file.size() > largest)
        throw FileError(
            QStringLiteral("无法添加文件“%1”：它有 %2 字节，图片库的一张图片最多只能有 %3 字节")
                .arg(shown)
                .arg(file.size())
                .arg(largest));

    ItemRow row;
    row.id = id;
    row.pid = parentId;
    row.fname = CutName(name);
    row.ext = FileExt(info.fileName());
    row.pic = file.readAll();
    // readAll() returns what it got even when reading breaks off. Without this check a partly read
    // file would be stored as a whole picture.
    if (file.error() != QFileDevice::NoError)
        throw unreadable(file.errorString());
    // An empty file is an empty picture, not a missing one.
    if (row.pic.isNull())
        row.pic = QByteArray("");
    row.folder = ikPicture;
    row.note = note;
    // Only a StoreError gains the file's name here; other exceptions reach Run as they are.
    try {
        InsertItemRow(store_, row);
    } catch (const StoreError& e) {
        throw StoreError(QStringLiteral("无法把文件“%1”存入图片库：%2").arg(shown, e.text()));
    }
}

void ImportEngine::AddFiles(qint32 folderId, const QStringList& paths) {
    Run([&] {
        for (const QString& path : paths) {
            if (Cancelled())
                break;
            const QString fileName = QFileInfo(path).fileName();
            emit fileStarted(fileName);
            // The node shows the whole name; the record holds it cut.
            const QString name = ItemName(fileName);
            AddPicture(folderId, name, name, QDir::toNativeSeparators(path),
                       QDir::toNativeSeparators(path));
        }
    });
}

void ImportEngine::AddDropped(qint32 folderId, const QStringList& paths) {
    Run([&] {
        for (const QString& path : paths) {
            if (Cancelled())
                break;
            // By name only: a directory named like a picture is taken, and
            // reading it fails with a message.
            const QString fileName = QFileInfo(path).fileName();
            // A file passed over here is not announced by fileStarted().
            if (!IsAcceptedPicture(fileName))
                continue;
            emit fileStarted(fileName);
            const QString name = ItemName(fileName);
            AddPicture(folderId, name, CutName(name), path, path);
        }
    });
}

void ImportEngine::ImportDirectory(qint32 folderId, const QString& path) {
    Run([&] {
        // cleanPath drops a trailing slash. With one, fileName() in WalkDirectory would be empty
        // and the folder would have no name. The start goes on the trail here because
        // WalkDirectory enters only subdirectories.
        const QString start = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        DirectoryTrail trail;
        trail.enter(start);
        WalkDirectory(folderId, start, trail);
    });
}

void ImportEngine::WalkDirectory(qint32 targetId, const QString& path, DirectoryTrail& trail) {
    if (Cancelled())
        return;
    const QFileInfoList entries = listing_.list(path);
    // Only a directory with an accepted file of its own gets a folder; the
    // folders of its subdirectories otherwise go into the target.
    qint32 holderId = targetId;
    for (const QFileInfo& entry : entries) {
        if (Cancelled())
            return;
        if (entry.isDir() || !IsAcceptedPicture(entry.fileName()))
            continue;
        emit fileStarted(entry.fileName());
        // Equal ids mean that no folder was made yet, so the first accepted file makes it and
        // later ones reuse it. If A holds x.jpg, and A/B holds only a directory C with y.bmp, then
        // A gets a folder, B gets none, and C's folder goes into A's.
        if (holderId == targetId) {
            const QString dirName = QFileInfo(path).fileName();
            holderId = AddItem(targetId, dirName, CutName(dirName), ikFolder);
        }
        const QString name = ItemName(entry.fileName());
        AddPicture(holderId, name, CutName(name), QDir::toNativeSeparators(entry.filePath()),
                   entry.fileName());
    }
    // A second pass over the same list: holderId must be settled by the files before a
    // subdirectory is given it.
    for (const QFileInfo& entry : entries) {
        if (Cancelled())
            return;
        // A directory the trail refuses is skipped without leave(), so each leave() answers an
        // enter() that succeeded. A cancelled inner walk returns normally and is still left.
        if (!entry.isDir() || !trail.enter(entry.filePath()))
            continue;
        WalkDirectory(holderId, entry.filePath(), trail);
        trail.leave();
    }
}
