/*
 * Flattens transparency by painting the image onto an opaque white bitmap of the same size; an
 * image without an alpha channel passes straight through.
 */
#include "picture/OverWhite.h"

#include "picture/PictureError.h"
#include "picture/PixelLimits.h"

#include <QPainter>

QImage OverWhite(const QImage& image) {
    if (!image.hasAlphaChannel())
        return image;
    QImage bitmap(image.size(), QImage::Format_RGB32);
    if (bitmap.isNull())
        throw PictureError(OutOfMemoryText(QStringLiteral("图片"), image.width(), image.height()));
    bitmap.fill(Qt::white);
    QPainter painter(&bitmap);
    painter.drawImage(0, 0, image);
    return bitmap;
}
