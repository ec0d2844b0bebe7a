#include "support/Pictures.h"

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"

namespace {

QImage Flat(QSize size, const QColor& colour) {
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    return image;
}

} // namespace

namespace Pictures {

QImage Detailed(int width, int height, int seed) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            line[3 * x] = uchar(x * 255 / width + seed * 40);
            line[3 * x + 1] = uchar((x * 7 + y * 13 + seed * 29) % 256);
            line[3 * x + 2] = uchar(y * 255 / height ^ ((x + seed) & 0x1f));
        }
    }
    return image;
}

QByteArray FlatJpeg(QSize size, const QColor& colour, int quality) {
    return EncodeJpeg(Flat(size, colour), quality);
}

QByteArray FlatBmp(QSize size, const QColor& colour) {
    return EncodeBmp(Flat(size, colour));
}

} // namespace Pictures
