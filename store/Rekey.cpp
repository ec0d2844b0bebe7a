#include "store/Rekey.h"

#include "platform/DurableFile.h"
#include "platform/RegularFile.h"
#include "platform/SystemError.h"
#include "store/CatalogueKey.h"
#include "store/CatalogueLock.h"
#include "store/CipherSettings.h"
#include "store/Database.h"
#include "store/SqliteError.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <cerrno>
#include <fcntl.h>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char* CopySchema = "rekeyed";
// The copy holds the same pages, less free ones; a little room for its
// journal while it is finished, and for the file system's own blocks.
constexpr qint64 SpareBytes = 4 * 1024 * 1024;
// Virtual-machine steps between two looks at the clock during the copy.
constexpr int StepsPerCheck = 100;
constexpr qint64 ProgressEveryMs = 50;

QString Megabytes(qint64 bytes) {
    return QString::number((bytes + 1024 * 1024 - 1) / (1024 * 1024));
}

// Removes the copy and its journal, if there are any.
void RemoveCopy(const QString& copy) {
    // A link in the copy's place is removed itself, never followed.
    QFile::remove(copy);
    QFile::remove(copy + QStringLiteral("-journal"));
}

StoreError CopyFailure(const QString& copy, sqlite3* db, int code) {
    QString reason;
    switch (code & 0xff) {
    case SQLITE_FULL:
        reason = QStringLiteral("磁盘已满");
        break;
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PERM:
        reason = QStringLiteral("目录不可写");
        break;
    default:
        reason = SqliteErrorText(db, code, copy);
    }
    return StoreError(QStringLiteral("无法写入重新加密的图片库“%1”（%2）。"
                                     "密码没有修改，原来的图片库没有改变")
                          .arg(copy, reason));
}

// The copy starts as an empty file (the catalogue's connection may not create
// files, so ATTACH may not either; SQLite takes an empty file for an empty
// database). It is made new, never through a link or over a file someone put
// there, owner-only at first, then given the catalogue's owner, group and
// mode before a byte is written: a copy is never readable by more people
// than the catalogue. The owner may write it meanwhile; FinishCopyMode
// takes that away again when the catalogue had no such right.
void CreateCopy(const QString& catalogue, const QString& copy) {
    const auto failure = [&](int error) {
        return StoreError(QStringLiteral("无法在目录“%1”里建立重新加密的图片库“%2”："
                                         "目录不可写或者不能访问（%3）。"
                                         "密码没有修改，原来的图片库没有改变")
                              .arg(QFileInfo(copy).absolutePath(), copy, FileErrorReason(error)));
    };
    struct stat original {};
    if (::stat(QFile::encodeName(catalogue).constData(), &original) != 0)
        throw failure(errno);
    const int fd = ::open(QFile::encodeName(copy).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        throw failure(errno);
    // Owner and group where the user may set them (root, or a group the user
    // is in); otherwise the copy stays the user's, as the catalogue will be.
    if (::fchown(fd, original.st_uid, original.st_gid) != 0)
        (void)!::fchown(fd, uid_t(-1), original.st_gid);
    if (::fchmod(fd, (original.st_mode & 07777) | S_IWUSR) != 0) {
        const int error = errno;
        ::close(fd);
        throw failure(error);
    }
    ::close(fd);
}

// The catalogue's own mode on the finished copy (a read-only catalogue stays read-only).
void FinishCopyMode(const QString& catalogue, const QString& copy) {
    struct stat original {};
    if (::stat(QFile::encodeName(catalogue).constData(), &original) != 0 ||
        ::chmod(QFile::encodeName(copy).constData(), original.st_mode & 07777) != 0)
        throw StoreError(QStringLiteral("无法给重新加密的图片库“%1”设置原来的权限（%2）。"
                                        "密码没有修改，原来的图片库没有改变")
                             .arg(copy, FileErrorReason(errno)));
}

struct ProgressContext {
    const RekeyHooks* hooks;
    QString copy;
    qint64 total;
    QElapsedTimer clock;
    qint64 lastReport = -ProgressEveryMs;
};

bool Cancelled(const RekeyHooks& hooks) {
    return hooks.cancel && hooks.cancel->load(std::memory_order_relaxed);
}

int OnProgress(void* context) {
    auto* p = static_cast<ProgressContext*>(context);
    if (Cancelled(*p->hooks))
        return 1; // interrupts the copy
    if (!p->hooks->progress)
        return 0;
    const qint64 now = p->clock.elapsed();
    if (now - p->lastReport >= ProgressEveryMs) {
        p->lastReport = now;
        p->hooks->progress(QFileInfo(p->copy).size(), p->total);
    }
    return 0;
}

// Runs sql on the catalogue's connection, naming the copy when it fails.
void Run(Database& db, const QString& copy, const QByteArray& sql) {
    const int rc = sqlite3_exec(db.handle(), sql.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw CopyFailure(copy, db.handle(), rc);
}

// Copies every row of the open catalogue into a new file under newKey.
void WriteCopy(Database& db, const QString& copy, const CatalogueKey& newKey,
               const RekeyHooks& hooks, qint64 total) {
    sqlite3* handle = db.handle();
    CreateCopy(db.path(), copy);
    {
        // The key is bound, never part of the statement's text.
        sqlite3_stmt* attach = nullptr;
        int rc = sqlite3_prepare_v2(handle, "ATTACH DATABASE ?1 AS rekeyed KEY ?2", -1, &attach,
                                    nullptr);
        if (rc == SQLITE_OK) {
            const QByteArray name = QFile::encodeName(copy);
            sqlite3_bind_text(attach, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(attach, 2, newKey.data(), newKey.size(), SQLITE_STATIC);
            rc = sqlite3_step(attach);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
        }
        sqlite3_finalize(attach);
        if (rc != SQLITE_OK)
            throw CopyFailure(copy, handle, rc);
    }
    try {
        const QByteArray schema(CopySchema);
        Run(db, copy,
            "PRAGMA " + schema +
                ".cipher_page_size = " + QByteArray::number(CipherSettings::PageSize));
        Run(db, copy,
            "PRAGMA " + schema +
                ".kdf_iter = " + QByteArray::number(CipherSettings::KdfIterations));
        Run(db, copy, "PRAGMA " + schema + ".cipher_use_hmac = ON");
        // No journal and no syncs while the copy is written: until it is
        // finished and renamed nothing depends on it, and one sync at the end
        // makes it durable.
        Run(db, copy, "PRAGMA " + schema + ".journal_mode = OFF");
        Run(db, copy, "PRAGMA " + schema + ".synchronous = OFF");
        ProgressContext context{&hooks, copy, total, {}};
        context.clock.start();
        if (hooks.progress || hooks.cancel)
            sqlite3_progress_handler(handle, StepsPerCheck, OnProgress, &context);
        const int rc =
            sqlite3_exec(handle, "SELECT sqlcipher_export('rekeyed')", nullptr, nullptr, nullptr);
        sqlite3_progress_handler(handle, 0, nullptr, nullptr);
        if (rc != SQLITE_OK && Cancelled(hooks))
            throw RekeyCancelled();
        if (rc != SQLITE_OK)
            throw CopyFailure(copy, handle, rc);
        // sqlcipher_export leaves the header's version numbers behind.
        for (const char* field : {"user_version", "application_id"}) {
            Statement read(db, (QByteArray("PRAGMA main.") + field).constData());
            const qint64 value = read.step() ? read.integer(0) : 0;
            Run(db, copy, "PRAGMA " + schema + '.' + field + " = " + QByteArray::number(value));
        }
        if (hooks.progress)
            hooks.progress(total, total);
    } catch (...) {
        sqlite3_exec(handle, "DETACH DATABASE rekeyed", nullptr, nullptr, nullptr);
        throw;
    }
    Run(db, copy, "DETACH DATABASE rekeyed");
}

} // namespace

void CheckFreeSpace(const QString& directory, qint64 needed) {
    const QStorageInfo storage(directory);
    if (!storage.isValid() || !storage.isReady())
        return; // unknown: the copy itself will say when the disk is full
    const qint64 available = storage.bytesAvailable();
    if (available < needed)
        throw StoreError(QStringLiteral("磁盘空间不足：更改密码要把图片库重新加密成一个新文件，"
                                        "需要约 %1 MB 空余空间，而目录“%2”所在的磁盘只剩 %3 MB。"
                                        "密码没有修改，原来的图片库没有改变")
                             .arg(Megabytes(needed), directory, Megabytes(available)));
}

QString RekeyCopyPath(const QString& catalogue) {
    return catalogue + QStringLiteral(".rekey");
}

void RemoveRekeyLeftover(const QString& catalogue) {
    RemoveCopy(RekeyCopyPath(catalogue));
}

void RekeyCatalogue(Database& db, const CatalogueKey& newKey, const RekeyHooks& hooks) {
    const QString path = db.path();
    const QString directory = QFileInfo(path).absolutePath();
    const QString copy = RekeyCopyPath(path);
    const qint64 total = QFileInfo(path).size();
    CheckFreeSpace(directory, total + SpareBytes);
    RemoveCopy(copy);

    CatalogueLock lock;
    try {
        WriteCopy(db, copy, newKey, hooks, total);
        if (Cancelled(hooks))
            throw RekeyCancelled();
        {
            // The copy is proven with the store's own open before it replaces anything.
            Database finished;
            finished.open(copy, newKey);
            if (hooks.finish)
                hooks.finish(finished);
        }
        FinishCopyMode(path, copy);
        if (const QString reason = SyncFile(copy); !reason.isEmpty())
            throw StoreError(QStringLiteral("无法把重新加密的图片库“%1”写到磁盘上（%2）。"
                                            "密码没有修改，原来的图片库没有改变")
                                 .arg(copy, reason));
        // Held from before the rename, so that no second copy of the program
        // can take the new file between the rename and the reopening.
        if (db.holdsLock())
            lock.acquire(copy);
        // The last moment a cancel is taken: after the rename the new key holds.
        if (Cancelled(hooks))
            throw RekeyCancelled();
        if (const QString reason = ReplaceFile(copy, path); !reason.isEmpty())
            throw StoreError(QStringLiteral("无法用重新加密的图片库替换“%1”（%2）。"
                                            "密码没有修改，原来的图片库没有改变")
                                 .arg(path, reason));
    } catch (...) {
        lock.release();
        RemoveCopy(copy);
        throw;
    }
    // Makes the rename itself durable. Should this fail, the file under either
    // name opens with its own key and the password in it: nothing to undo.
    SyncDirectory(directory);
    db.reopen(newKey, std::move(lock));
}
