#include "picture/Thumbnail.h"

#include <algorithm>

#include "picture/BmpCodec.h"
#include "picture/DecodeBudget.h"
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

qint64 ThumbnailWorkBytes(const QByteArray& bytes, const QString& ext) {
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg")) {
        const QSize stored = ReadJpegSize(bytes);
        const int reduction = ThumbnailReduction(stored);
        // Shrinking goes through a 32-bit copy of the 24-bit decode.
        const qint64 decoded = JpegDecodeBytes(bytes, reduction);
        const qint64 pixels = qint64((stored.width() + reduction - 1) / reduction) *
                              ((stored.height() + reduction - 1) / reduction);
        return decoded + pixels * 4;
    }
    if (lower == QLatin1String(".bmp")) {
        const QSize size = ReadBmpSize(bytes);
        const int bits = ReadBmpBitsPerPixel(bytes);
        const qint64 pixels = qint64(size.width()) * size.height();
        // Qt reads 16 bits and more as 32, fewer as 8 (1 bit as 1); shrinking
        // copies every format but 32-bit opaque ones to 32 bits, and a 32-bit
        // file may carry transparency.
        const qint64 read = bits >= 16 ? pixels * 4
                            : bits > 1 ? pixels
                                       : pixels / 8 + size.height();
        const qint64 copied = bits == 16 || bits == 24 ? 0 : pixels * 4;
        return read + copied;
    }
    throw PictureError(QStringLiteral("扩展名“%1”不是图片").arg(ext));
}

QImage MakeThumbnail(const QByteArray& bytes, const QString& ext, const DecodeBudget& budget) {
    const qint64 work = ThumbnailWorkBytes(bytes, ext);
    if (work > MaxThumbnailWorkBytes)
        throw ThumbnailRefused(
            QStringLiteral("图片太大，做缩略图要用 %1 MiB 内存，超过 %2 MiB 的上限")
                .arg((work + (1 << 20) - 1) >> 20)
                .arg(MaxThumbnailWorkBytes >> 20));
    const QString lower = ext.toLower();
    if (lower == QLatin1String(".jpg")) {
        const QSize stored = ReadJpegSize(bytes);
        const int orientation = ReadExifOrientation(bytes);
        const int reduction = ThumbnailReduction(stored);
        QImage decoded;
        if (reduction == 8) {
            try {
                decoded = DecodeJpegDcScans(bytes, budget);
            } catch (const DecodeAbandoned&) {
                throw;
            } catch (const TooManyScans&) {
                throw; // the whole decode would read the same scans and more
            } catch (const PictureError&) {
                // Told by the whole decode below, if it fails there too.
            }
        }
        if (decoded.isNull())
            decoded = DecodeJpeg(bytes, reduction, budget);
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
