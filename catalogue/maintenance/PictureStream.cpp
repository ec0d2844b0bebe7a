#include "catalogue/maintenance/PictureStream.h"

#include "catalogue/maintenance/MaintenanceError.h"
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "picture/PictureError.h"
#include "store/PictureBytes.h"

#include <algorithm>

namespace {

// What stream.head() keeps: a JPEG's markers before its frame header (EXIF,
// ICC profiles) fit easily.
constexpr qint64 HeadBytes = 1024 * 1024;
// What ReadPictureHead reads: the frame header of almost every JPEG; the
// caller reads the whole picture for the others.
constexpr qint64 ShortHeadBytes = 64 * 1024;

} // namespace

PictureStream::PictureStream(Sink sink) : sink_(std::move(sink)) {
    open(QIODevice::WriteOnly);
}

qint64 PictureStream::writeData(const char* data, qint64 size) {
    if (work_ && work_->stopped())
        return -1;
    if (head_.size() < HeadBytes)
        head_.append(data, std::min(size, HeadBytes - head_.size()));
    if (sink_ && !sink_(data, size))
        return -1;
    total_ += size;
    return size;
}

bool ReadPicture(Database& db, const TreeItem& item, PictureStream& stream,
                 const WorkControl& work) {
    stream.work_ = &work;
    const bool whole = CopyPictureBytes(db, item.id, stream);
    stream.work_ = nullptr;
    work.throwIfStopped();
    return whole;
}

QByteArray ReadPictureHead(Database& db, const TreeItem& item) {
    return ReadPictureHead(db, item.id, ShortHeadBytes);
}

PictureHeader ParsePictureHeader(const QByteArray& head, const QString& ext) {
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg"))
        return {QStringLiteral("JPEG"), ReadJpegSize(head)};
    if (lower == QLatin1String(".bmp"))
        return {QStringLiteral("BMP"), ReadBmpSize(head)};
    throw PictureError(QStringLiteral("扩展名“%1”不是本程序能显示的图片（.jpg 或 .bmp）").arg(ext));
}
