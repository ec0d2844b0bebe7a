#include "picture/BmpCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QList>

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

} // namespace

QImage DecodeBmp(const QByteArray& bytes) {
    RaiseReaderLimit();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The stored extension says BMP; other bytes are an error, not another format.
    reader.setAutoDetectImageFormat(false);

    // The header's size (a negative height is a top-down file) is checked
    // before any pixel memory is taken.
    QImage image;
    const QSize header = reader.size();
    const qint64 width = header.width();
    const qint64 height = header.height() < 0 ? -qint64{header.height()} : header.height();
    if (header.isValid() || header.height() < 0) {
        if (!WithinPixelLimits(double(width), double(height))) {
            throw PictureError(
                TooLargeText(QStringLiteral("BMP 图片"), double(width), double(height)));
        }
        // Qt's reader writes into an image of the right size and format when
        // it is given one: RLE runs that skip pixels and files that end early
        // then leave colour 0 (or black) behind, not leftover heap bytes.
        const QImage::Format format = reader.imageFormat();
        if (width > 0 && height > 0 && format != QImage::Format_Invalid) {
            image = ZeroedImage(QSize(int(width), int(height)), format);
            if (image.isNull()) {
                throw PictureError(
                    OutOfMemoryText(QStringLiteral("BMP 图片"), double(width), double(height)));
            }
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
