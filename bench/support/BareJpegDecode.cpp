/*
 * Decompresses a whole in-memory JPEG in one pass and hands the caller tightly packed RGB rows,
 * without their width or height.
 */
#include "support/BareJpegDecode.h"

#include <algorithm>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

std::unique_ptr<unsigned char[]> BareJpegDecode(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // Set after the header is read, which fills in a default, and before decompression starts,
    // which fixes the output format.
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        // Height 3000 gives 187 batches of 16 and a last one of 8. libjpeg may deliver fewer rows
        // than asked, so output_scanline drives the loop.
        const JDIMENSION count =
            std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = pixels.get() + (cinfo.output_scanline + i) * stride;
        }
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}
