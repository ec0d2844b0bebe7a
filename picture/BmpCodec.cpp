#include "picture/BmpCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QList>
#include <QtEndian>

#include <cstdlib>
#include <optional>

#include "picture/PixelLimits.h"
#include "picture/ZeroedImage.h"

namespace {

// Qt's reader refuses images above its own allocation limit (128 MiB by
// default); the program's pixel limit decides instead, at 32 bits per pixel.
void RaiseReaderLimit() {
    static const bool raised = [] {
        constexpr qint64 limitMiB = (MaxBitmapPixels * 4) >> 20;
        if (QImageReader::allocationLimit() < limitMiB) {
            QImageReader::setAllocationLimit(static_cast<int>(limitMiB));
        }
        return true;
    }();
    Q_UNUSED(raised);
}

// Drawing an indexed image looks each pixel's index up in its colour table
// without a bound check, and a file may hold fewer colours than its pixels
// use. A full table makes every index defined; missing colours are black.
void CompleteColourTable(QImage& image) {
    const int full = image.format() == QImage::Format_Indexed8 ? 256 : image.depth() == 1 ? 2 : 0;
    if (full == 0 || image.colorCount() >= full) {
        return;
    }
    QList<QRgb> table = image.colorTable();
    table.resize(full, qRgb(0, 0, 0));
    image.setColorTable(table);
}

// Width and height as the file's info header states them (a negative height
// is a top-down file). Qt's reader states no size for a header claiming more
// than 16384 x 16384 pixels; this reads the two fields for the error text.
std::optional<std::pair<qint64, qint64>> ClaimedSize(const QByteArray& bytes) {
    const char* p = bytes.constData();
    if (bytes.size() < 26 || !bytes.startsWith("BM")) {
        return std::nullopt;
    }
    const quint32 infoSize = qFromLittleEndian<quint32>(p + 14);
    if (infoSize == 12) { // OS/2 core header: 16-bit sides
        return std::pair<qint64, qint64>(qFromLittleEndian<quint16>(p + 18),
                                         qFromLittleEndian<quint16>(p + 20));
    }
    if (infoSize < 40) {
        return std::nullopt;
    }
    const qint64 height = qFromLittleEndian<qint32>(p + 22);
    return std::pair<qint64, qint64>(qFromLittleEndian<qint32>(p + 18),
                                     height < 0 ? -height : height);
}

} // namespace

QSize ReadBmpSize(const QByteArray& bytes) {
    const std::optional<std::pair<qint64, qint64>> claimed = ClaimedSize(bytes);
    if (!claimed || claimed->first <= 0 || claimed->second <= 0)
        throw PictureError(QStringLiteral("Bitmap image is not valid: no BMP header"));
    if (!WithinPixelLimits(double(claimed->first), double(claimed->second)))
        throw PictureError(TooLargeText(QStringLiteral("BMP 图片"), double(claimed->first),
                                        double(claimed->second)));
    return QSize(int(claimed->first), int(claimed->second));
}

int ReadBmpBitsPerPixel(const QByteArray& bytes) {
    ReadBmpSize(bytes);
    // Both headers put the plane count before it: 2 bytes each.
    const qsizetype at = qFromLittleEndian<quint32>(bytes.constData() + 14) == 12 ? 24 : 28;
    if (bytes.size() < at + 2)
        throw PictureError(QStringLiteral("Bitmap image is not valid: no BMP header"));
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

QImage DecodeBmp(const QByteArray& bytes) {
    RaiseReaderLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The stored extension says BMP; other bytes are an error, not another format.
    reader.setAutoDetectImageFormat(false);

    // The header's size is checked before any pixel memory is taken.
    const std::optional<std::pair<qint64, qint64>> claimed = ClaimedSize(bytes);
    if (claimed && !WithinPixelLimits(double(claimed->first), double(claimed->second))) {
        throw PictureError(TooLargeText(QStringLiteral("BMP 图片"), double(claimed->first),
                                        double(claimed->second)));
    }
    // Qt's reader writes into an image of the right size and format when it is
    // given one: RLE runs that skip pixels and files that end early then leave
    // colour 0 (or black) behind, not leftover heap bytes.
    QImage image;
    const QSize header = reader.size(); // the height is negative for a top-down file
    const QImage::Format format = reader.imageFormat();
    if (header.width() > 0 && header.height() != 0 && format != QImage::Format_Invalid) {
        const QSize size(header.width(), std::abs(header.height()));
        image = ZeroedImage(size, format);
        if (image.isNull()) {
            throw PictureError(
                OutOfMemoryText(QStringLiteral("BMP 图片"), size.width(), size.height()));
        }
    }
    if (!reader.read(&image) || image.isNull()) {
        throw PictureError(
            QStringLiteral("Bitmap image is not valid: %1").arg(reader.errorString()));
    }
    CompleteColourTable(image);
    return image;
}

QByteArray EncodeBmp(const QImage& image) {
    // Qt writes 8-bit and 1-bit images as palette files; RGB32 always gives 24 bits per pixel.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    if (!writer.write(rgb)) {
        throw PictureError(
            QStringLiteral("Bitmap image could not be written: %1").arg(writer.errorString()));
    }
    return bytes;
}
