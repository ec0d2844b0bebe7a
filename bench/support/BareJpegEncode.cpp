/*
 * Compresses a picture row by row into a buffer that libjpeg allocates and grows, then returns a
 * copy of it.
 */
#include "support/BareJpegEncode.h"

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>

#include <jpeglib.h>

QByteArray BareJpegEncode(const QImage& image, int quality) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates its own and may replace it while growing, so buffer and
    // size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(image.width());
    cinfo.image_height = static_cast<JDIMENSION>(image.height());
    // A 32-bit bitmap as it is, as libjpeg-turbo takes it.
    const bool rgb32 = image.format() == QImage::Format_RGB32;
    cinfo.input_components = rgb32 ? 4 : 3;
    cinfo.in_color_space = rgb32 ? JCS_EXT_BGRX : JCS_RGB;
    // Needs in_color_space set beforehand, and must precede jpeg_set_quality, whose tables it
    // would overwrite.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row =
            const_cast<uchar*>(image.constScanLine(static_cast<int>(cinfo.next_scanline)));
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    // jpeg_destroy_compress leaves this buffer to the caller; bytes already holds its own copy.
    std::free(buffer);
    return bytes;
}
