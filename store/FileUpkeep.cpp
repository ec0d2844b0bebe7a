/*
 * Checks and rebuilds the whole file under a stop callback, and reads its raw bytes through
 * SQLite's own file object. The two long jobs share a guard that keeps the callback registered on
 * the connection while they run. The raw readers fetch the file object anew at each call and keep
 * nothing between calls.
 */
#include "store/FileUpkeep.h"

#include "store/Database.h"
#include "store/ReadTransaction.h"
#include "store/Statement.h"

#include <sqlite3.h>

namespace {

// How many of SQLite's steps run between two looks at stop.
constexpr int StepsBetweenLooks = 1000;

int OnProgress(void* context) {
    const auto& stop = *static_cast<const std::function<bool()>*>(context);
    return stop && stop() ? 1 : 0;
}

// Looks at stop while it lives.
class Watched {
public:
    Watched(Database& db, const std::function<bool()>& stop) : db_(db) {
        // SQLite keeps only the address of stop, so the caller's function must outlive this
        // object. A connection has one progress handler: registering replaces an earlier one, and
        // the destructor clears it without restoring that.
        sqlite3_progress_handler(db_.handle(), StepsBetweenLooks, OnProgress,
                                 const_cast<std::function<bool()>*>(&stop));
    }
    ~Watched() {
        // handle() throws on a closed database, which a destructor must not let out.
        if (db_.isOpen())
            sqlite3_progress_handler(db_.handle(), 0, nullptr, nullptr);
    }
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;

private:
    Database& db_;
};

sqlite3_file* FileOf(Database& db) {
    sqlite3_file* file = nullptr;
    const int rc = sqlite3_file_control(db.handle(), "main", SQLITE_FCNTL_FILE_POINTER, &file);
    // The call can succeed and still give no usable file; SQLITE_IOERR then stands in, since
    // failure() needs an error code to word.
    if (rc != SQLITE_OK || !file || !file->pMethods)
        throw db.failure(QStringLiteral("读取"), rc == SQLITE_OK ? SQLITE_IOERR : rc);
    return file;
}

} // namespace

QStringList IntegrityProblems(Database& db, int limit, const std::function<bool()>& stop) {
    QStringList problems;
    const Watched watched(db, stop);
    // One read, so that a page that failed is still marked when CheckReadPages asks.
    ReadTransaction read(db);
    Statement check(db, QByteArray("PRAGMA integrity_check(") + QByteArray::number(limit) + ")");
    while (check.step()) {
        const QString line = check.text(0);
        if (line != QLatin1String("ok"))
            problems << line;
    }
    CheckReadPages(db);
    read.end();
    return problems;
}

void CompactFile(Database& db, const std::function<bool()>& stop) {
    const Watched watched(db, stop);
    // SQLite refuses VACUUM inside a transaction, so none may be open on db.
    Execute(db, "VACUUM");
}

qint64 CatalogueFileSize(Database& db) {
    sqlite3_file* file = FileOf(db);
    sqlite3_int64 size = 0;
    const int rc = file->pMethods->xFileSize(file, &size);
    if (rc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), rc);
    return size;
}

void ReadCatalogueFile(Database& db, char* into, qint64 size, qint64 offset) {
    sqlite3_file* file = FileOf(db);
    // A range past the end of the file comes back as a short read, which is not SQLITE_OK and
    // throws.
    const int rc = file->pMethods->xRead(file, into, int(size), offset);
    if (rc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), rc);
}
