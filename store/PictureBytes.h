#pragma once

#include <optional>
#include <QByteArray>
#include <QString>
#include <QtGlobal>

class Database;
class QIODevice;

// A picture row's extension as stored (not lower-cased); nothing when no row
// has the ID.
std::optional<QString> ReadPictureExt(Database& db, qint32 id);

// Writes the row's Pic bytes unchanged to out, piece by piece: a picture of
// any size costs one piece of memory, not a copy of the whole. False when out
// took not all of them (out says why). Throws StoreError when the row cannot
// be read.
bool CopyPictureBytes(Database& db, qint32 id, QIODevice& out);

// The first bytes of the row's Pic, at most limit, through the page check:
// enough for a header without reading the whole picture. Throws StoreError.
QByteArray ReadPictureHead(Database& db, qint32 id, qint64 limit);

// Replaces the row's Pic and Ext. False, with nothing written and no row made,
// when no row has the ID. Throws PictureTooLarge, naming file when the bytes
// came from one, with the row unchanged when bytes do not fit in a row.
bool StorePictureBytes(Database& db, qint32 id, const QByteArray& bytes, const QString& ext,
                       const QString& file = QString());
