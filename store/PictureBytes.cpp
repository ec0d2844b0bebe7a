#include "store/PictureBytes.h"

#include "store/Database.h"
#include "store/PictureRows.h"
#include "store/Statement.h"

#include <algorithm>
#include <memory>
#include <QIODevice>
#include <sqlite3.h>

std::optional<QString> ReadPictureExt(Database& db, qint32 id) {
    Statement select(db, "SELECT Ext FROM PData WHERE ID = ?");
    select.bind(1, id);
    if (!select.step())
        return std::nullopt;
    return select.text(0);
}

bool CopyPictureBytes(Database& db, qint32 id, QIODevice& out) {
    {
        // A row without bytes gives an empty file. typeof() is answered from
        // the record's header; "Pic IS NULL" would load the whole picture.
        Statement type(db, "SELECT typeof(Pic) FROM PData WHERE ID = ?");
        type.bind(1, id);
        if (!type.step() || type.text(0) == QLatin1String("null"))
            return true;
    }
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(db.handle(), "main", "PData", "Pic", id, 0, &blob);
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    if (rc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), rc);
    // Large enough that the per-call cost vanishes, small enough to stay in cache.
    constexpr int Piece = 1 << 20;
    QByteArray piece(Piece, Qt::Uninitialized);
    const int size = sqlite3_blob_bytes(blob);
    for (int offset = 0; offset < size;) {
        const int n = std::min(Piece, size - offset);
        const int readRc = sqlite3_blob_read(blob, piece.data(), n, offset);
        if (readRc != SQLITE_OK)
            throw db.failure(QStringLiteral("读取"), readRc);
        // A short write is retried, so that a device out of room reports why.
        for (qint64 done = 0; done < n;) {
            const qint64 written = out.write(piece.constData() + done, n - done);
            if (written <= 0)
                return false; // the device keeps the reason
            done += written;
        }
        offset += n;
    }
    // While the blob still holds the read open: a damaged last page is never
    // written out as whole.
    CheckReadPages(db);
    return true;
}

QByteArray ReadPictureHead(Database& db, qint32 id, qint64 limit) {
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(db.handle(), "main", "PData", "Pic", id, 0, &blob);
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    if (rc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), rc);
    QByteArray head(int(std::min<qint64>(sqlite3_blob_bytes(blob), limit)), Qt::Uninitialized);
    const int readRc = sqlite3_blob_read(blob, head.data(), int(head.size()), 0);
    if (readRc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), readRc);
    CheckReadPages(db);
    return head;
}

bool StorePictureBytes(Database& db, qint32 id, const QByteArray& bytes, const QString& ext,
                       const QString& file) {
    CheckPictureSize(db, bytes.size(), file);
    Statement update(db, "UPDATE PData SET Pic = ?, Ext = ? WHERE ID = ?");
    update.bind(1, bytes).bind(2, ext).bind(3, id).run();
    return sqlite3_changes(db.handle()) > 0;
}
