#include "store/ThumbnailRows.h"

#include "store/Database.h"
#include "store/ItemKind.h"
#include "store/Statement.h"

#include <QScopeGuard>
#include <sqlite3.h>

namespace {

constexpr int ThumbnailWaitMs = 100;

} // namespace

std::optional<QByteArray> ReadThumbnailFile(Database& db, qint32 id) {
    Statement select(db, "SELECT Img FROM Thumb WHERE ID = ?");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    QByteArray file = select.bytes(0);
    return file.isNull() ? QByteArray("") : file;
}

bool KeepThumbnailFile(Database& db, qint32 id, qint64 picLength, const QByteArray& file) {
    // A thumbnail is never worth holding up another writer: while this one
    // waits for readers to finish, the window's commands and imports wait for
    // it. It gives up soon, and the thumbnail is made again another time.
    sqlite3_busy_timeout(db.handle(), ThumbnailWaitMs);
    const auto restore =
        qScopeGuard([&db] { sqlite3_busy_timeout(db.handle(), Database::BusyTimeoutMs); });
    // length() of a BLOB is answered from the record's header, without the bytes.
    Statement insert(db, "INSERT OR REPLACE INTO Thumb (ID, Img)"
                         " SELECT ID, ? FROM PData WHERE ID = ? AND length(Pic) = ?");
    insert.bind(1, file.isNull() ? QByteArray("") : file).bind(2, id).bind(3, picLength).run();
    return sqlite3_changes(db.handle()) > 0;
}

std::optional<StoredPicture> ReadStoredPicture(Database& db, qint32 id) {
    Statement select(db, "SELECT Folder, Ext, Pic FROM PData WHERE ID = ?");
    select.bind(1, id);
    if (!select.step() || select.integer(0) != ikPicture)
        return std::nullopt;
    StoredPicture picture{select.bytes(2), select.text(1)};
    if (picture.bytes.isNull())
        picture.bytes = QByteArray("");
    return picture;
}
