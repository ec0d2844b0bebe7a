// Writes the starting corpus of the show-path fuzz targets: small valid files
// of each kind the decoders take, JPEG into <dir>/jpeg and BMP into <dir>/bmp.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "tests/support/LibjpegWriter.h"

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QPainter>

namespace {

// Red fills the top left quarter, yellow the bottom right, dark cyan the rest. Odd sizes are
// covered to the edge: at 37 × 23 red is 18 × 11 and yellow, starting at (18, 11), is 19 × 12.
QImage Sample(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::darkCyan);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::yellow);
    return image;
}

// libjpeg with the settings a case changes; the input is the sample in the
// colour space given (CMYK made up from RGB).
QByteArray Jpeg(J_COLOR_SPACE in, const std::function<void(jpeg_compress_struct&)>& settings,
                QSize size = QSize(37, 23)) {
    const QImage sample = Sample(size.width(), size.height());
    // Samples per pixel; it must agree with the colour space, since the row writer moves on by
    // this many.
    const int components = in == JCS_GRAYSCALE ? 1 : in == JCS_CMYK ? 4 : 3;
    // Fills the buffer for line y with width × components samples.
    const auto row = [&](int y, JSAMPLE* out) {
        const uchar* rgb = sample.constScanLine(y);
        for (int x = 0; x < sample.width(); ++x, out += components) {
            const uchar* p = rgb + 3 * x;
            if (in == JCS_GRAYSCALE) {
                // The plain mean of the three channels: red (255, 0, 0) becomes 85.
                out[0] = JSAMPLE((p[0] + p[1] + p[2]) / 3);
            } else if (in == JCS_CMYK) {
                // Each ink is the complement of its colour channel, and black is a constant 40:
                // red becomes 0, 255, 255, 40.
                out[0] = JSAMPLE(255 - p[0]);
                out[1] = JSAMPLE(255 - p[1]);
                out[2] = JSAMPLE(255 - p[2]);
                out[3] = 40;
            } else {
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
            }
        }
    };
    return LibjpegWrite(sample.width(), sample.height(), in, row, settings);
}

// A BMP written field by field, for the kinds Qt's writer does not make.
QByteArray Bmp(int width, int height, int bits, int compression, int colours,
               const QByteArray& pixels, quint32 infoSize = 40, const QList<quint32>& masks = {}) {
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // BMP fields are little-endian, while QDataStream writes big-endian unless told otherwise.
    s.setByteOrder(QDataStream::LittleEndian);
    const quint32 offset = 14 + infoSize + quint32(colours) * 4 + quint32(masks.size()) * 4;
    // Written raw, because the stream's own operator for strings would put a length in front.
    s.writeRawData("BM", 2);
    s << quint32(offset + quint32(pixels.size())) << quint16(0) << quint16(0) << offset;
    // The height goes out signed and unchanged: a negative one, as in top-down.bmp, marks rows
    // stored from the top.
    s << infoSize << qint32(width) << qint32(height) << quint16(1) << quint16(bits)
      << quint32(compression) << quint32(pixels.size()) << qint32(2835) << qint32(2835)
      << quint32(colours) << quint32(0);
    for (quint32 mask : masks)
        s << mask;
    // Zeros fill the part of a longer header that is not written field by field: at 124 bytes
    // without masks these are the 84 bytes from 40 to 123.
    for (quint32 i = 40 + quint32(masks.size()) * 4; i < infoSize; ++i)
        s << quint8(0);
    // Palette entries are stored blue, green, red and a zero byte. Values past 255 wrap, which is
    // harmless for a palette of arbitrary colours: blue of entry 7 is 280, stored as 24.
    for (int i = 0; i < colours; ++i)
        s << quint8(i * 40) << quint8(255 - i * 30) << quint8(i * 17) << quint8(0);
    s.writeRawData(pixels.constData(), int(pixels.size()));
    return out;
}

// Qt's own writer keeps 8-bit and 1-bit images as palette files.
QByteArray QtBmp(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Depends on the index alone, so each run writes the same corpus. The shifted index keeps the
// bytes from repeating every 256, as i * 13 alone would: byte 8 is 104 ^ 1 = 105.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char((i * 13) ^ (i >> 3));
    return bytes;
}

// Replaces a file of the same name; false when it cannot be opened or takes fewer bytes than
// given.
bool Write(const QDir& dir, const QString& name, const QByteArray& bytes) {
    QFile file(dir.filePath(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
        return 2;
    }
    const QDir root(QString::fromLocal8Bit(argv[1]));
    // mkpath() makes missing parent directories too and succeeds when the directory is there
    // already, so the corpus can be written again over an old one.
    if (!root.mkpath(QStringLiteral("jpeg")) || !root.mkpath(QStringLiteral("bmp")))
        return 1;
    const QDir jpeg(root.filePath(QStringLiteral("jpeg")));
    const QDir bmp(root.filePath(QStringLiteral("bmp")));
    // For the seeds where the colour space or nothing at all differs from the writer's own
    // settings.
    const auto none = [](jpeg_compress_struct&) {};
    const auto progressive = [](jpeg_compress_struct& c) { jpeg_simple_progression(&c); };
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"baseline.jpg", EncodeJpeg(Sample(37, 23), 75)},
        {"quality5.jpg", EncodeJpeg(Sample(37, 23), 5)},
        {"progressive.jpg", Jpeg(JCS_RGB, progressive)},
        // Large enough for the thumbnail's decode from the DC scans alone.
        {"progressive-large.jpg", Jpeg(JCS_RGB, progressive, QSize(2400, 1600))},
        {"gray.jpg", Jpeg(JCS_GRAYSCALE, none)},
        {"gray-progressive.jpg", Jpeg(JCS_GRAYSCALE, progressive)},
        {"cmyk.jpg", Jpeg(JCS_CMYK, none)},
        {"cmyk-progressive.jpg", Jpeg(JCS_CMYK, progressive)},
        {"ycck.jpg",
         Jpeg(JCS_CMYK, [](jpeg_compress_struct& c) { jpeg_set_colorspace(&c, JCS_YCCK); })},
        {"444.jpg", Jpeg(JCS_RGB,
                         [](jpeg_compress_struct& c) {
                             // Full-size colour: libjpeg's default for colour pictures samples the
                             // first component 2 × 2 against the others, and 1 × 1 makes all three
                             // equally fine.
                             c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;
                         })},
        {"restarts.jpg", Jpeg(JCS_RGB, [](jpeg_compress_struct& c) { c.restart_in_rows = 1; })},
        {"arithmetic.jpg", Jpeg(JCS_RGB, [](jpeg_compress_struct& c) { c.arith_code = TRUE; })},
        {"optimized.jpg", Jpeg(JCS_RGB, [](jpeg_compress_struct& c) { c.optimize_coding = TRUE; })},
    };
    // The first file that cannot be written ends the run with status 1; those before it stay.
    for (const auto& seed : seeds)
        if (!Write(jpeg, QString::fromLatin1(seed.name), seed.bytes))
            return 1;

    // The bitmaps are 13 × 7. BMP rows are padded to four bytes, which gives the pattern lengths
    // below: 13 pixels take 7 bytes at 4 bits, padded to 8; 26 at 16 bits, padded to 28; 39 at 24
    // bits, padded to 40; and 52 at 32 bits, needing no padding.
    const QImage sample = Sample(13, 7);
    const struct {
        const char* name;
        QByteArray bytes;
    } bitmaps[] = {
        {"rgb24.bmp", EncodeBmp(sample)},
        {"indexed8.bmp", QtBmp(sample.convertToFormat(QImage::Format_Indexed8))},
        {"mono.bmp", QtBmp(sample.convertToFormat(QImage::Format_Mono))},
        {"bits4.bmp", Bmp(13, 7, 4, 0, 16, Pattern(8 * 7))},
        {"rle8.bmp",
         Bmp(13, 7, 8, 1, 6, QByteArray::fromHex("0401000204020302000000030302030002c80001"))},
        {"rle4.bmp", Bmp(13, 7, 4, 2, 3, QByteArray::fromHex("051e00000004f23f0001"))},
        {"rgb16.bmp", Bmp(13, 7, 16, 0, 0, Pattern(28 * 7))},
        {"bitfields32-alpha.bmp",
         Bmp(13, 7, 32, 3, 0, Pattern(52 * 7), 56, {0xff0000, 0xff00, 0xff, 0xff000000})},
        {"bitfields16-565.bmp", Bmp(13, 7, 16, 3, 0, Pattern(28 * 7), 40, {0xf800, 0x07e0, 0x1f})},
        {"top-down.bmp", Bmp(13, -7, 24, 0, 0, Pattern(40 * 7))},
        {"v5-header.bmp", Bmp(13, 7, 24, 0, 0, Pattern(40 * 7), 124)},
    };
    for (const auto& seed : bitmaps)
        if (!Write(bmp, QString::fromLatin1(seed.name), seed.bytes))
            return 1;
    return 0;
}
