#include "tools/catalogue/PictureStream.h"

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/PictureBytes.h"
#include "tools/catalogue/CatalogueTree.h"
#include "tools/catalogue/Interrupt.h"

#include <algorithm>

namespace {

// A JPEG's markers before its frame header (EXIF, ICC profiles) fit easily.
constexpr qint64 HeadBytes = 1 << 20;

} // namespace

PictureStream::PictureStream(Sink sink) : sink_(std::move(sink)) {
    open(QIODevice::WriteOnly);
}

qint64 PictureStream::writeData(const char* data, qint64 size) {
    if (Interrupted())
        return -1;
    if (head_.size() < HeadBytes)
        head_.append(data, std::min(size, HeadBytes - head_.size()));
    if (sink_ && !sink_(data, size))
        return -1;
    total_ += size;
    return size;
}

bool ReadPicture(Database& db, const TreeItem& item, PictureStream& stream) {
    const bool whole = CopyPictureBytes(db, item.id, stream);
    ThrowIfInterrupted();
    return whole;
}

PictureHeader ParsePictureHeader(const QByteArray& head, const QString& ext) {
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg"))
        return {QStringLiteral("JPEG"), ReadJpegSize(head)};
    if (lower == QLatin1String(".bmp"))
        return {QStringLiteral("BMP"), ReadBmpSize(head)};
    throw PictureError(QStringLiteral("扩展名“%1”不是本程序能显示的图片（.jpg 或 .bmp）").arg(ext));
}
