/*
 * Makes test images in memory and hands them to the program's own encoders, except for ShortBmp,
 * which writes its header byte by byte so that it can claim more pixels than the file holds.
 */
#include "support/Pictures.h"

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"

#include <algorithm>
#include <QtEndian>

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
            // The cast wraps modulo 256: at width 256, x = 255 gives 254 with seed 0, but 294 -
            // 256 = 38 with seed 1.
            line[3 * x] = uchar(x * 255 / width + seed * 40);
            line[3 * x + 1] = uchar((x * 7 + y * 13 + seed * 29) % 256);
            // The arithmetic binds tighter than ^, so a vertical ramp has its low five bits
            // flipped by a pattern repeating every 32 columns.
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

QByteArray ShortBmp(int width, int height, int bits, int length) {
    QByteArray bytes(length, '\x01');
    const auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    const auto put16 = [&](int at, quint16 value) { qToLittleEndian(value, bytes.data() + at); };
    bytes[0] = 'B';
    bytes[1] = 'M';
    // BMP rows are padded to four bytes: 3 pixels at 24 bits make 72 bits, (72 + 31) / 32 = 3
    // words, 12 bytes.
    const quint64 rowBytes = (quint64(width) * quint64(bits) + 31) / 32 * 4;
    // The size field holds what the claimed picture would need, not length, and is capped where 32
    // bits end.
    put32(2, quint32(std::min<quint64>(54 + rowBytes * quint64(height), 0xffffffffu)));
    put32(6, 0);
    put32(10, 54); // the pixels' offset
    put32(14, 40); // the info header's size
    put32(18, quint32(width));
    put32(22, quint32(height));
    put16(26, 1); // planes
    put16(28, quint16(bits));
    put32(30, 0); // no compression
    put32(34, 0);
    put32(38, 2835);
    put32(42, 2835);
    put32(46, 0);
    put32(50, 0);
    return bytes;
}

} // namespace Pictures
