#include "picture/JpegCodec.h"

#include <cstdlib>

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

QImage NewJpegBitmap(QSize size) {
    // Rows past the end of the data are never written and stay black.
    QImage image = ZeroedImage(size, QImage::Format_RGB888);
    if (image.isNull()) {
        throw PictureError(OutOfMemoryText(PictureName(), size.width(), size.height()));
    }
    return image;
}

QImage DecodeJpeg(const QByteArray& bytes) {
    JpegRows rows(bytes);
    QImage image = NewJpegBitmap(rows.size());
    rows.read(image.bits(), image.bytesPerLine(), image.height(), image.height());
    // Trailing data after the picture is not read, so a file that ends early
    // or carries junk at its end still shows.
    return image;
}

QByteArray EncodeJpeg(const QImage& image, int quality) {
    // 32-bit pictures (screenshots, the clipboard's) go to libjpeg-turbo as
    // they are; a converted copy would cost as much as a third of the encode.
    const bool direct =
        image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32;
    const QImage rgb = direct ? image : image.convertToFormat(QImage::Format_RGB888);
    Compressor c;
    jpeg_compress_struct& cinfo = c.cinfo;
    unsigned char* buffer = nullptr; // malloc'ed by libjpeg's memory destination
    unsigned long size = 0;
    try {
        c.run([&] {
            jpeg_mem_dest(&cinfo, &buffer, &size);
            cinfo.image_width = static_cast<JDIMENSION>(rgb.width());
            cinfo.image_height = static_cast<JDIMENSION>(rgb.height());
            cinfo.input_components = direct ? 4 : 3;
            // 0xAARRGGBB in memory order; the alpha byte is not encoded.
            cinfo.in_color_space = !direct                           ? JCS_RGB
                                   : Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX
                                                                     : JCS_EXT_XRGB;
            jpeg_set_defaults(&cinfo);
            // Forced baseline keeps 8-bit quantisation tables at low qualities.
            jpeg_set_quality(&cinfo, quality, TRUE);
            jpeg_start_compress(&cinfo, TRUE);
            while (cinfo.next_scanline < cinfo.image_height) {
                JSAMPROW row =
                    const_cast<uchar*>(rgb.constScanLine(static_cast<int>(cinfo.next_scanline)));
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
