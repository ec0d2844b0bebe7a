#include "picture/MimePicture.h"

#include "picture/OverWhite.h"
#include "picture/PixelLimits.h"

#include <QBuffer>
#include <QImageReader>
#include <QMimeData>

namespace {

const QString JpegType = QStringLiteral("image/jpeg");
const QString QtImageType = QStringLiteral("application/x-qt-image");

void CheckSize(QSize size) {
    if (!WithinPixelLimits(size.width(), size.height()))
        throw PictureError(
            TooLargeText(QStringLiteral("剪贴板中的图片"), size.width(), size.height()));
}

OfferedPicture Offered(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return {Picture(), true};
    CheckSize(image.size());
    // Shown as it is stored: over white where it is see-through.
    return {Picture::FromImage(OverWhite(image)), true};
}

OfferedPicture FromJpeg(const QByteArray& bytes) {
    Picture picture;
    try {
        picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
    } catch (const PictureError&) {
        return {Picture(), true}; // not a JPEG after all
    }
    if (picture.size().isEmpty())
        return {Picture(), true};
    CheckSize(picture.size());
    try {
        picture.pixels(); // bytes that show no picture are not offered for storing
    } catch (const PictureError& error) {
        throw PictureError(QStringLiteral("剪贴板中的 JPEG 图片无法显示：%1").arg(error.text()));
    }
    return {picture, true};
}

// Encoded image data of another type, read by Qt's reader for that type; the
// size is checked before any pixels are allocated.
OfferedPicture FromEncoded(const QByteArray& bytes, const QByteArray& format) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    const QSize size = reader.size();
    if (size.isValid())
        CheckSize(size);
    return Offered(reader.read());
}

} // namespace

OfferedPicture PictureFromMimeData(const QMimeData& data) {
    static const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : data.formats()) {
        if (type == JpegType)
            return FromJpeg(data.data(type));
        if (type == QtImageType)
            return Offered(qvariant_cast<QImage>(data.imageData()));
        if (readable.contains(type.toLatin1()))
            return FromEncoded(data.data(type),
                               QImageReader::imageFormatsForMimeType(type.toLatin1()).value(0));
    }
    return {};
}
