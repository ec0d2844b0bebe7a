/*
 * Finds which way up a JPEG was recorded and moves decoded pixels to match. The reader walks the
 * marker segments to the first Exif block and hands its TIFF part to a parser; anything unusable
 * along the way yields 1, so callers need no error path. The pixel side rests on one mapping from
 * upright to stored coordinates, which serves both the turning of a whole image and the
 * translation of a rectangle, so the two agree.
 */
#include "picture/ExifOrientation.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr quint16 OrientationTag = 0x0112;
constexpr quint16 ShortType = 3;

bool Valid(int orientation) {
    return orientation >= 1 && orientation <= 8;
}

// Bounds-checked reads of a byte range in either byte order.
struct Bytes {
    const uchar* data;
    qsizetype size;
    bool bigEndian = true;

    // Compares count with what is left rather than adding it to at, so a huge count cannot
    // overflow. The reads below check nothing themselves; callers must ask here first.
    bool has(qsizetype at, qsizetype count) const {
        return at >= 0 && count >= 0 && at <= size && count <= size - at;
    }
    quint16 u16(qsizetype at) const {
        return bigEndian ? quint16(data[at] << 8 | data[at + 1])
                         : quint16(data[at + 1] << 8 | data[at]);
    }
    quint32 u32(qsizetype at) const {
        const quint32 hi = u16(at);
        const quint32 lo = u16(at + 2);
        return bigEndian ? hi << 16 | lo : lo << 16 | hi;
    }
};

// The orientation in IFD0 of a TIFF structure; 1 when it has none.
int FromTiff(Bytes tiff) {
    if (!tiff.has(0, 8))
        return 1;
    // tiff is a by-value copy, so switching its byte order here governs every later read and
    // leaves the caller's bytes alone.
    if (std::memcmp(tiff.data, "II*\0", 4) == 0)
        tiff.bigEndian = false;
    else if (std::memcmp(tiff.data, "MM\0*", 4) != 0)
        return 1;
    const quint32 ifd = tiff.u32(4);
    // Offsets count from the TIFF header, whose own 8 bytes no directory may overlap.
    if (ifd < 8 || !tiff.has(ifd, 2))
        return 1;
    const quint16 count = tiff.u16(ifd);
    const qsizetype first = qsizetype(ifd) + 2;
    // An IFD claiming more entries than its block holds is broken as a whole.
    if (!tiff.has(first, qsizetype(count) * 12))
        return 1;
    for (quint16 i = 0; i < count; ++i) {
        const qsizetype entry = first + qsizetype(i) * 12;
        if (tiff.u16(entry) != OrientationTag)
            continue;
        if (tiff.u16(entry + 2) != ShortType || tiff.u32(entry + 4) != 1)
            return 1;
        // A single short sits in the first two bytes of the 4-byte value field in either byte
        // order, so a 16-bit read is right for both.
        const int value = tiff.u16(entry + 8);
        return Valid(value) ? value : 1;
    }
    return 1;
}

} // namespace

int ReadExifOrientation(const QByteArray& jpeg) {
    const Bytes file{reinterpret_cast<const uchar*>(jpeg.constData()), jpeg.size()};
    if (!file.has(0, 2) || file.data[0] != 0xFF || file.data[1] != 0xD8)
        return 1;
    qsizetype at = 2;
    while (file.has(at, 4)) {
        if (file.data[at] != 0xFF)
            return 1;
        const uchar kind = file.data[at + 1];
        if (kind == 0xFF) { // fill byte before a marker
            ++at;
            continue;
        }
        // The picture data begins, or a marker without a length: no Exif before it.
        if (kind == 0xDA || kind == 0xD9 || kind == 0x01 || (kind >= 0xD0 && kind <= 0xD8))
            return 1;
        // The length counts its own two bytes but not the marker: at 2 with length 16, the payload
        // is 14 bytes from 6 and the next marker is at 20.
        const qsizetype length = file.u16(at + 2);
        if (length < 2 || !file.has(at + 2, length))
            return 1;
        const qsizetype payload = at + 4;
        const qsizetype payloadSize = length - 2;
        // Other data can share this marker kind, so a segment without the Exif signature is
        // skipped and the walk goes on.
        if (kind == 0xE1 && payloadSize >= 6 &&
            std::memcmp(file.data + payload, "Exif\0\0", 6) == 0)
            return FromTiff(Bytes{file.data + payload + 6, payloadSize - 6});
        at += 2 + length;
    }
    return 1;
}

QSize OrientedSize(QSize stored, int orientation) {
    return orientation >= 5 && orientation <= 8 ? stored.transposed() : stored;
}

namespace {

// The stored pixel that lands at (x, y) of the upright picture.
QPoint Source(int x, int y, QSize stored, int orientation) {
    const int w = stored.width();
    const int h = stored.height();
    switch (orientation) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

} // namespace

QRect StoredRect(const QRect& area, QSize stored, int orientation) {
    if (area.isEmpty())
        return QRect();
    // Opposite corners stay opposite under every turn or mirror, so two suffice. With 4×3 stored
    // and orientation 6, upright (0, 0) to (1, 0) gives (0, 2) and (0, 1): one pixel wide, two
    // high.
    const QPoint a = Source(area.left(), area.top(), stored, orientation);
    const QPoint b = Source(area.right(), area.bottom(), stored, orientation);
    // Corners picked by hand: QRect::normalized() moves swapped edges by a pixel.
    return QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                 QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
}

QImage Oriented(const QImage& stored, int orientation) {
    if (!Valid(orientation) || orientation == 1 || stored.isNull())
        return stored;
    // Whole bytes per pixel are moved as they are; other depths go through 32 bits.
    const QImage source = stored.depth() % 8 == 0    ? stored
                          : stored.hasAlphaChannel() ? stored.convertToFormat(QImage::Format_ARGB32)
                                                     : stored.convertToFormat(QImage::Format_RGB32);
    const QSize size = OrientedSize(source.size(), orientation);
    QImage upright(size, source.format());
    if (upright.isNull())
        return upright;
    // Indexed pixels are copied as bare indexes and mean nothing without their table.
    upright.setColorTable(source.colorTable());
    upright.setDotsPerMeterX(source.dotsPerMeterX());
    upright.setDotsPerMeterY(source.dotsPerMeterY());
    const int bytes = source.depth() / 8;
    const QSize from = source.size();
    for (int y = 0; y < size.height(); ++y) {
        uchar* out = upright.scanLine(y);
        for (int x = 0; x < size.width(); ++x, out += bytes) {
            const QPoint s = Source(x, y, from, orientation);
            std::memcpy(out, source.constScanLine(s.y()) + qsizetype(s.x()) * bytes, bytes);
        }
    }
    return upright;
}
