/*
 * Builds JPEG files in memory with libjpeg, for tests that need control over how a file is laid
 * out. LibjpegWrite does the compression: it asks a callback for the samples of one row at a time
 * and lets another adjust the settings before compression starts. ProgressiveJpeg and ScanBomb
 * supply their own callbacks to it. ScanBomb and ClaimingSize then work on finished bytes, finding
 * their place by JPEG markers. Errors go to libjpeg's standard handler, which ends the process.
 */
#include "LibjpegWriter.h"

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

// Samples per pixel in the input rows. The four-byte RGB orders count their filler or alpha byte
// too, because libjpeg steps through a row by this number.
int Components(J_COLOR_SPACE space) {
    switch (space) {
    case JCS_GRAYSCALE:
        return 1;
    case JCS_CMYK:
    case JCS_YCCK:
    case JCS_EXT_RGBX:
    case JCS_EXT_BGRX:
    case JCS_EXT_XBGR:
    case JCS_EXT_XRGB:
    case JCS_EXT_RGBA:
    case JCS_EXT_BGRA:
    case JCS_EXT_ABGR:
    case JCS_EXT_ARGB:
        return 4;
    default:
        return 3;
    }
}

} // namespace

// row must fill width times components samples; the buffer is reused, so whatever it leaves unset
// keeps the previous row's values. settings may be empty.
QByteArray LibjpegWrite(int width, int height, J_COLOR_SPACE space,
                        const std::function<void(int y, JSAMPLE* row)>& row,
                        const std::function<void(jpeg_compress_struct&)>& settings) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null makes libjpeg allocate the buffer, and enlarge it as needed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = JDIMENSION(width);
    c.image_height = JDIMENSION(height);
    c.input_components = Components(space);
    c.in_color_space = space;
    // The defaults depend on the input colour space, so that comes first; settings follows, or its
    // changes would be overwritten.
    jpeg_set_defaults(&c);
    if (settings)
        settings(c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> samples(size_t(width) * size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        row(int(c.next_scanline), samples.data());
        JSAMPROW rows[1] = {samples.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Buffer and size are final only after this call. Destroying the compressor does not free the
    // buffer, hence the copy and the free below.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), qsizetype(size));
    std::free(buffer);
    return bytes;
}

// Changes only the size in the frame header; the picture data stays as it was. The file must have
// a baseline (0xffc0) or progressive (0xffc2) frame header.
QByteArray ClaimingSize(QByteArray jpeg, int width, int height) {
    qsizetype sof = jpeg.indexOf(QByteArray("\xff\xc0", 2));
    if (sof < 0)
        sof = jpeg.indexOf(QByteArray("\xff\xc2", 2));
    // marker (2), length (2), precision (1), height (2), width (2)
    jpeg[sof + 5] = char(height >> 8);
    // High byte first: 40000 is 0x9c, 0x40. Only 16 bits fit.
    jpeg[sof + 6] = char(height);
    jpeg[sof + 7] = char(width >> 8);
    jpeg[sof + 8] = char(width);
    return jpeg;
}

QByteArray ProgressiveJpeg(const QImage& picture, int quality) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    return LibjpegWrite(
        rgb.width(), rgb.height(), JCS_RGB,
        [&](int y, JSAMPLE* row) {
            // Copies the pixels only, since QImage may pad its lines to a multiple of four bytes.
            std::memcpy(row, rgb.constScanLine(y), size_t(rgb.width()) * 3);
        },
        [quality](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, quality, TRUE);
            jpeg_simple_progression(&c);
        });
}

// Repeats one luma refinement scan until the file has the given number of scans, which must be at
// least 6.
QByteArray ScanBomb(int width, int height, int scans) {
    // Component, first and last coefficient, successive approximation high and low bit.
    static const jpeg_scan_info script[] = {
        {1, {0}, 0, 0, 0, 1},    {1, {0}, 1, 63, 0, 1}, {1, {0}, 1, 63, 1, 0}, {1, {0}, 0, 0, 1, 0},
        {2, {1, 2}, 0, 0, 0, 0}, {1, {1}, 1, 63, 0, 0}, {1, {2}, 1, 63, 0, 0},
    };
    const QByteArray file = LibjpegWrite(
        width, height, JCS_RGB,
        [&](int, JSAMPLE* row) { std::memset(row, 0x80, size_t(width) * 3); },
        [](jpeg_compress_struct& c) {
            c.scan_info = script;
            c.num_scans = int(std::size(script));
        });
    // A scan is its tables (each progressive scan has Huffman tables of its
    // own), its header and its data, up to the next scan's tables.
    const auto scanStart = [&](int n) { // n from 0
        qsizetype sos = -1;
        for (int i = 0; i <= n; ++i)
            sos = file.indexOf(QByteArray("\xff\xda", 2), sos + 1);
        const qsizetype tables = file.lastIndexOf(QByteArray("\xff\xc4", 2), sos);
        const qsizetype before = file.lastIndexOf(QByteArray("\xff\xda", 2), sos - 1);
        // A table found before the previous scan's header belongs to that scan, so this one starts
        // at its own header.
        return tables > before ? tables : sos;
    };
    const qsizetype from = scanStart(2);
    const QByteArray refinement = file.mid(from, scanStart(3) - from);
    // Two scans stay before the copies and four after, so 100 scans take 100 - 7 + 1 = 94 copies.
    return file.left(from) + refinement.repeated(scans - int(std::size(script)) + 1) +
           file.mid(scanStart(3));
}
