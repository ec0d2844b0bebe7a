#pragma once

#include <optional>
#include <QByteArray>
#include <QString>

class Database;

// The Thumb table: one small picture file per picture row, made from its
// bytes. Triggers in the file remove a row's thumbnail when the row is deleted
// or its bytes are replaced, whoever writes them. An empty file marks a
// picture whose bytes did not decode, so that it is not tried again.

// The kept thumbnail of picture id: nothing when none is kept.
std::optional<QByteArray> ReadThumbnailFile(Database& db, qint32 id);

// Keeps a thumbnail made from the picture's bytes as they were when its
// length was picLength; false, with nothing kept, when the row is gone or its
// bytes have been replaced since (another length). Waits only briefly for
// another connection's lock: StoreError then.
bool KeepThumbnailFile(Database& db, qint32 id, qint64 picLength, const QByteArray& file);

// A picture row's bytes and extension; nothing for no row or a folder.
struct StoredPicture {
    QByteArray bytes;
    QString ext;
};
std::optional<StoredPicture> ReadStoredPicture(Database& db, qint32 id);
