#include "picture/JpegCodec.h"

#include <cstdlib>
#include <vector>

#include "picture/JpegLibrary.h"
#include "picture/JpegRows.h"
#include "picture/PixelLimits.h"
#include "picture/ZeroedImage.h"

using namespace jpeglib;

QSize ReadJpegSize(const QByteArray& bytes) {
    Decompressor d;
    d.readHeader(bytes);
    return QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
}

qint64 JpegDecodeBytes(const QByteArray& bytes, int reduction) {
    Decompressor d;
    d.readHeader(bytes);
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (reduction == 2 || reduction == 4 || reduction == 8) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned int>(reduction);
    }
    d.run([&cinfo] { jpeg_calc_output_dimensions(&cinfo); });
    return qint64{cinfo.output_width} * cinfo.output_height * 3 + CoefficientBytes(cinfo);
}

QImage NewJpegBitmap(QSize size) {
    // Rows past the end of the data are never written and stay black.
    QImage image = ZeroedImage(size, QImage::Format_RGB888);
    if (image.isNull()) {
        throw PictureError(OutOfMemoryText(PictureName(), size.width(), size.height()));
    }
    return image;
}

QImage DecodeJpeg(const QByteArray& bytes, int reduction, const DecodeBudget& budget) {
    JpegRows rows(bytes, reduction, &budget);
    QImage image = NewJpegBitmap(rows.size());
    rows.read(image.bits(), image.bytesPerLine(), image.height(), image.height());
    // Trailing data after the picture is not read, so a file that ends early
    // or carries junk at its end still shows.
    return image;
}

namespace {

bool DcKnown(const jpeg_decompress_struct& cinfo) {
    for (int c = 0; c < cinfo.num_components; ++c)
        if (cinfo.coef_bits[c][0] < 0)
            return false;
    return true;
}

} // namespace

QImage DecodeJpegDcScans(const QByteArray& bytes, const DecodeBudget& budget) {
    Decompressor d(&budget);
    d.readHeader(bytes);
    jpeg_decompress_struct& cinfo = d.cinfo;
    if (!cinfo.progressive_mode || StoredAsInks(cinfo))
        return QImage();
    cinfo.out_color_space = JCS_RGB;
    cinfo.scale_num = 1;
    cinfo.scale_denom = 8;
    cinfo.buffered_image = TRUE;
    // Guessing the missing coefficients from neighbouring blocks costs more
    // than it shows at this size.
    cinfo.do_block_smoothing = FALSE;
    d.run([&cinfo] {
        jpeg_start_decompress(&cinfo);
        for (;;) {
            const int got = jpeg_consume_input(&cinfo);
            if (got == JPEG_REACHED_EOI || got == JPEG_SUSPENDED ||
                (got == JPEG_SCAN_COMPLETED && DcKnown(cinfo)))
                break;
            // Each call reads one row of blocks of a scan.
            CheckLimits(&cinfo);
        }
        jpeg_start_output(&cinfo, cinfo.input_scan_number);
    });
    QImage image = NewJpegBitmap(
        QSize(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height)));
    d.run([&] {
        while (cinfo.output_scanline < cinfo.output_height) {
            JSAMPROW row = image.scanLine(static_cast<int>(cinfo.output_scanline));
            jpeg_read_scanlines(&cinfo, &row, 1);
            CheckLimits(&cinfo);
        }
    });
    return image;
}

namespace {

// One row of 32-bit pixels with transparency, drawn over white: JPEG keeps no
// alpha, and the colour values under a transparent pixel were never seen.
void RowOverWhite(const QRgb* in, QRgb* out, int width, bool premultiplied) {
    for (int x = 0; x < width; ++x) {
        const QRgb p = in[x];
        const int a = qAlpha(p);
        const auto over = [&](int c) {
            return premultiplied ? c + 255 - a : (c * a + 255 * (255 - a) + 127) / 255;
        };
        out[x] = qRgb(over(qRed(p)), over(qGreen(p)), over(qBlue(p)));
    }
}

bool RowOpaque(const QRgb* row, int width) {
    for (int x = 0; x < width; ++x)
        if (qAlpha(row[x]) != 255)
            return false;
    return true;
}

} // namespace

QByteArray EncodeJpeg(const QImage& image, int quality) {
    // 32-bit pictures (screenshots, the clipboard's) go to libjpeg-turbo as
    // they are; a converted copy would cost as much as a third of the encode.
    // Rows with transparency are drawn over white one at a time on the way.
    const QImage::Format format = image.format();
    const bool direct = format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
                        format == QImage::Format_ARGB32_Premultiplied;
    const QImage rgb = direct                    ? image
                       : image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                                 : image.convertToFormat(QImage::Format_RGB888);
    const bool wide = direct || rgb.format() == QImage::Format_ARGB32;
    const bool alpha = rgb.hasAlphaChannel();
    const bool premultiplied = rgb.format() == QImage::Format_ARGB32_Premultiplied;
    std::vector<QRgb> flattened(alpha ? static_cast<size_t>(rgb.width()) : 0);
    Compressor c;
    jpeg_compress_struct& cinfo = c.cinfo;
    unsigned char* buffer = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    try {
        c.run([&] {
            jpeg_mem_dest(&cinfo, &buffer, &size);
            cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
            cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
            cinfo.input_components = wide ? 4 : 3;
            // 0xAARRGGBB in memory order; the alpha byte is not encoded.
            cinfo.in_color_space = !wide                             ? JCS_RGB
                                   : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX
                                                                     : JCS_EXT_XRGB;
            jpeg_set_defaults(&cinfo);
            // Forced baseline keeps 8-bit quantisation tables at low qualities.
            jpeg_set_quality(&cinfo, quality, TRUE);
            jpeg_start_compress(&cinfo, TRUE);
            while (cinfo.next_scanline < cinfo.image_height) {
                const uchar* line = rgb.constScanLine(static_cast<int>(cinfo.next_scanline));
                const auto* pixels = reinterpret_cast<const QRgb*>(line);
                if (alpha && !RowOpaque(pixels, rgb.width())) {
                    RowOverWhite(pixels, flattened.data(), rgb.width(), premultiplied);
                    line = reinterpret_cast<const uchar*>(flattened.data());
                }
                JSAMPROW row = const_cast<uchar*>(line);
                jpeg_write_scanlines(&cinfo, &row, 1);
            }
            jpeg_finish_compress(&cinfo);
        });
    } catch (...) {
        std::free(buffer);
        throw;
    }
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}
