/*
 * Carries picture bytes out of the catalogue's database and finds a picture's format and size. A
 * whole picture passes through a write-only stream, which hands each chunk to a sink while keeping
 * the first bytes and a running total. Where only the size is wanted, a short head is read
 * straight from the blob and parsed according to the extension.
 */
#include "tools/catalogue/PictureStream.h"

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/PictureBytes.h"
#include "store/Statement.h"
#include "tools/catalogue/CatalogueTree.h"
#include "tools/catalogue/Interrupt.h"

#include <algorithm>
#include <memory>
#include <sqlite3.h>

namespace {

// What stream.head() keeps: a JPEG's markers before its frame header (EXIF,
// ICC profiles) fit easily.
constexpr qint64 HeadBytes = 1024 * 1024;
// What ReadPictureHead reads: the frame header of almost every JPEG; the
// caller reads the whole picture for the others.
constexpr qint64 ShortHeadBytes = 64 * 1024;

} // namespace

// Opened at once, since a QIODevice refuses writes until it is open.
PictureStream::PictureStream(Sink sink) : sink_(std::move(sink)) {
    open(QIODevice::WriteOnly);
}

qint64 PictureStream::writeData(const char* data, qint64 size) {
    if (Interrupted())
        return -1;
    // With 1,000,000 bytes kept, a chunk of 65,536 adds only 48,576, which fills the head.
    if (head_.size() < HeadBytes)
        head_.append(data, std::min(size, HeadBytes - head_.size()));
    // A refused chunk is not counted in total_, though the head may already hold its start.
    if (sink_ && !sink_(data, size))
        return -1;
    total_ += size;
    return size;
}

bool ReadPicture(Database& db, const TreeItem& item, PictureStream& stream) {
    const bool whole = CopyPictureBytes(db, item.id, stream);
    // Ctrl+C makes writeData fail; throwing here keeps that apart from a picture that is merely
    // not whole.
    ThrowIfInterrupted();
    return whole;
}

QByteArray ReadPictureHead(Database& db, const TreeItem& item) {
    sqlite3_blob* blob = nullptr;
    const int rc = sqlite3_blob_open(db.handle(), "main", "PData", "Pic", item.id, 0, &blob);
    // Made before rc is checked, so every way out closes the handle; a null one is skipped.
    const std::unique_ptr<sqlite3_blob, int (*)(sqlite3_blob*)> closer(blob, sqlite3_blob_close);
    if (rc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), rc);
    // SQLite refuses a read past the blob's end, so a 10,000-byte picture gives a 10,000-byte
    // head.
    QByteArray head(int(std::min<qint64>(sqlite3_blob_bytes(blob), ShortHeadBytes)),
                    Qt::Uninitialized);
    const int readRc = sqlite3_blob_read(blob, head.data(), int(head.size()), 0);
    if (readRc != SQLITE_OK)
        throw db.failure(QStringLiteral("读取"), readRc);
    CheckReadPages(db);
    return head;
}

// Goes by the extension alone, dot included, in either case: .JPG is read as JPEG, .jpeg throws.
PictureHeader ParsePictureHeader(const QByteArray& head, const QString& ext) {
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg"))
        return {QStringLiteral("JPEG"), ReadJpegSize(head)};
    if (lower == QLatin1String(".bmp"))
        return {QStringLiteral("BMP"), ReadBmpSize(head)};
    throw PictureError(QStringLiteral("扩展名“%1”不是本程序能显示的图片（.jpg 或 .bmp）").arg(ext));
}
