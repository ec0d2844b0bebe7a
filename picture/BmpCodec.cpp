#include "picture/BmpCodec.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>

QImage DecodeBmp(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    // The stored extension says BMP; other bytes are an error, not another format.
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.isNull()) {
        throw PictureError(
            QStringLiteral("Bitmap image is not valid: %1").arg(reader.errorString()));
    }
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
