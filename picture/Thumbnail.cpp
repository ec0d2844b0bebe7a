#include "picture/Thumbnail.h"

#include <algorithm>

#include "picture/BmpCodec.h"
#include "picture/ExifOrientation.h"
#include "picture/JpegCodec.h"

namespace {

// Small enough for a tile, large enough that its edges stay clean.
constexpr int KeptQuality = 85;

QImage Shrunk(const QImage& image, QSize to) {
    if (image.size() == to)
        return image;
    QImage shrunk = image.scaled(to, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (shrunk.isNull())
        throw PictureError(QStringLiteral("内存不足，无法缩小图片"));
    return shrunk;
}

} // namespace

QSize ThumbnailSize(QSize natural) {
    if (natural.isEmpty())
        return natural;
    const int longSide = std::max(natural.width(), natural.height());
    if (longSide <= ThumbnailSide)
        return natural;
    const qint64 w = qint64(natural.width()) * ThumbnailSide / longSide;
    const qint64 h = qint64(natural.height()) * ThumbnailSide / longSide;
    return QSize(std::max<int>(1, int(w)), std::max<int>(1, int(h)));
}

int ThumbnailReduction(QSize stored) {
    const QSize wanted = ThumbnailSize(stored);
    // libjpeg rounds a reduced side up, so a reduction whose sides still reach
    // the thumbnail's is never short of a pixel.
    for (const int d : {8, 4, 2})
        if (stored.width() / d >= wanted.width() && stored.height() / d >= wanted.height())
            return d;
    return 1;
}

QImage MakeThumbnail(const QByteArray& bytes, const QString& ext) {
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg")) {
        const QSize stored = ReadJpegSize(bytes);
        const int orientation = ReadExifOrientation(bytes);
        const int reduction = ThumbnailReduction(stored);
        QImage decoded;
        if (reduction == 8) {
            try {
                decoded = DecodeJpegDcScans(bytes);
            } catch (const PictureError&) {
                // Told by the whole decode below, if it fails there too.
            }
        }
        if (decoded.isNull())
            decoded = DecodeJpeg(bytes, reduction);
        // Shrunk before it is turned: fewer pixels to move.
        const QImage small = Shrunk(decoded, ThumbnailSize(stored));
        return Oriented(small, orientation);
    }
    if (lower == QLatin1String(".bmp")) {
        const QImage decoded = DecodeBmp(bytes);
        return Shrunk(decoded, ThumbnailSize(decoded.size()));
    }
    throw PictureError(QStringLiteral("扩展名“%1”不是图片").arg(ext));
}

QByteArray EncodeThumbnail(const QImage& thumbnail) {
    return EncodeJpeg(thumbnail, KeptQuality);
}

QImage ReadThumbnail(const QByteArray& file) {
    return DecodeJpeg(file);
}
