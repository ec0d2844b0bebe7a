#include "tools/catalogue/CatalogueCopy.h"

#include "store/CatalogueKey.h"
#include "store/CipherSettings.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "tools/catalogue/Interrupt.h"
#include "tools/catalogue/Output.h"

#include <memory>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>

namespace {

// 4 MiB a piece: a writer waits at most that long for its commit.
constexpr int PagesPerStep = 256;
// Restarts by other writers before the rest is copied under one read lock.
constexpr int RestartsBeforeHolding = 2;
constexpr int BusyWaitMs = 10;

StoreError WriteFailure(const QString& path, sqlite3* db, int code) {
    const QString reason = (code & 0xff) == SQLITE_FULL ? QStringLiteral("磁盘已满")
                                                        : QString::fromUtf8(sqlite3_errmsg(db));
    return StoreError(QStringLiteral("无法写入“%1”（%2）").arg(path, reason));
}

using Connection = std::unique_ptr<sqlite3, int (*)(sqlite3*)>;

// The new file's connection, keyed and set up as the store opens a catalogue.
Connection OpenCopy(const CatalogueKey& key, const QString& path) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &raw,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Connection db(raw, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw WriteFailure(path, raw, rc);
    if (sqlite3_key(raw, key.data(), key.size()) != SQLITE_OK)
        throw StoreError(QStringLiteral("无法给“%1”设置密钥").arg(path));
    // Nothing depends on the copy until it is checked, flushed and renamed:
    // no journal, no syncs on the way.
    const QByteArray settings =
        "PRAGMA cipher_page_size = " + QByteArray::number(CipherSettings::PageSize) +
        "; PRAGMA kdf_iter = " + QByteArray::number(CipherSettings::KdfIterations) +
        "; PRAGMA cipher_use_hmac = ON; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF;";
    const int set = sqlite3_exec(raw, settings.constData(), nullptr, nullptr, nullptr);
    if (set != SQLITE_OK)
        throw WriteFailure(path, raw, set);
    return db;
}

// A read transaction on the catalogue: while it is open no writer can commit,
// and a page that failed its check stays marked until CheckReadPages asks.
class ReadLock {
public:
    explicit ReadLock(Database& db) : db_(db) {
        Execute(db_, "BEGIN");
        open_ = true;
        try {
            Statement(db_, "SELECT count(*) FROM sqlite_master").run();
        } catch (...) {
            end();
            throw;
        }
    }
    ~ReadLock() { end(); }
    ReadLock(const ReadLock&) = delete;
    ReadLock& operator=(const ReadLock&) = delete;
    void end() {
        if (open_) {
            open_ = false;
            sqlite3_exec(db_.handle(), "COMMIT", nullptr, nullptr, nullptr);
        }
    }

private:
    Database& db_;
    bool open_ = false;
};

} // namespace

void CopyCatalogue(Database& source, const CatalogueKey& key, const QString& path) {
    const Connection copy = OpenCopy(key, path);
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup(
        sqlite3_backup_init(copy.get(), "main", source.handle(), "main"), sqlite3_backup_finish);
    if (!backup)
        throw WriteFailure(path, copy.get(), sqlite3_errcode(copy.get()));

    Progress progress(QStringLiteral("备份"), 0, QFileInfo(source.path()).size(),
                      QStringLiteral("页"));
    std::unique_ptr<ReadLock> held;
    int restarts = 0;
    int copied = 0;
    for (;;) {
        ThrowIfInterrupted();
        // Each piece runs inside a read transaction of its own (or the one
        // held to the end), so that its pages are checked before it ends.
        std::unique_ptr<ReadLock> piece;
        try {
            if (!held)
                piece = std::make_unique<ReadLock>(source);
        } catch (const StoreError&) {
            QThread::msleep(BusyWaitMs); // a writer is committing
            continue;
        }
        const int rc = sqlite3_backup_step(backup.get(), PagesPerStep);
        if (rc == SQLITE_OK || rc == SQLITE_DONE)
            CheckReadPages(source);
        if (piece)
            piece->end();
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            QThread::msleep(BusyWaitMs);
            continue;
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) {
            // A page the source could not read is the source's failure.
            const int sourceCode = sqlite3_errcode(source.handle());
            if (rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB || sourceCode == SQLITE_CORRUPT)
                throw source.failure(QStringLiteral("读取"), SQLITE_CORRUPT);
            throw WriteFailure(path, copy.get(), rc);
        }
        const int total = sqlite3_backup_pagecount(backup.get());
        const int done = total - sqlite3_backup_remaining(backup.get());
        // Each piece moves the copy on unless a write elsewhere restarted it.
        if (rc == SQLITE_OK && done <= copied && ++restarts >= RestartsBeforeHolding && !held)
            held = std::make_unique<ReadLock>(source);
        copied = done;
        progress.set(done, qint64(done) * CipherSettings::PageSize);
        if (rc == SQLITE_DONE)
            break;
    }
    const int finished = sqlite3_backup_finish(backup.release());
    if (finished != SQLITE_OK)
        throw WriteFailure(path, copy.get(), finished);
}
