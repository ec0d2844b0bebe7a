#include "picture/JpegRows.h"

#include <algorithm>
#include <vector>

#include "picture/JpegLibrary.h"

using namespace jpeglib;

namespace {

// Adobe writes CMYK inverted (0 = full ink); without its marker the values are plain.
void CmykRowToRgb(const JSAMPLE* cmyk, uchar* rgb, JDIMENSION width, bool inverted) {
    for (JDIMENSION x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        const int k = inverted ? cmyk[3] : 255 - cmyk[3];
        for (int c = 0; c < 3; ++c) {
            const int ink = inverted ? cmyk[c] : 255 - cmyk[c];
            rgb[c] = static_cast<uchar>((ink * k + 127) / 255);
        }
    }
}

} // namespace

struct JpegRows::Impl {
    explicit Impl(const DecodeBudget* budget) : d(budget) {}

    QByteArray bytes; // libjpeg reads from it in place
    Decompressor d;
    bool cmyk = false;
    bool singleScan = true;
    JDIMENSION end = 0;
    std::vector<JSAMPLE> cmykRow;
    std::vector<JSAMPLE> scratch; // rows written past a limit go here

    // Whether rows are left to decode. A single-scan picture is decoded while
    // its data is read. Once the data has ended, every later row is libjpeg's
    // flat fill: decoding stops two row bands on (colour upsampling looks one
    // band ahead) and the rest stays black, so a small file claiming a huge
    // size costs little time or memory. Asked at the same rows in every run,
    // so where it stops does not depend on how the rows were asked for.
    bool rowsLeft() {
        jpeg_decompress_struct& cinfo = d.cinfo;
        const JDIMENSION height = cinfo.output_height;
        if (singleScan && d.err.dataEnded && end == height) {
            const JDIMENSION band =
                JDIMENSION(cinfo.max_v_samp_factor) * JDIMENSION(cinfo.min_DCT_scaled_size);
            end = std::min(height, cinfo.output_scanline + 2 * band);
        }
        return cinfo.output_scanline < end;
    }
};

JpegRows::JpegRows(const QByteArray& bytes, int reduction, const DecodeBudget* budget)
    : d(std::make_unique<Impl>(budget)) {
    d->bytes = bytes;
    d->d.readHeader(d->bytes);
    jpeg_decompress_struct& cinfo = d->d.cinfo;
    // libjpeg converts grayscale and YCbCr to RGB itself, but not CMYK or YCCK.
    d->cmyk = StoredAsInks(cinfo);
    cinfo.out_color_space = d->cmyk ? JCS_CMYK : JCS_RGB;
    if (reduction == 2 || reduction == 4 || reduction == 8) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned int>(reduction);
    }
    d->d.run([&cinfo] { jpeg_start_decompress(&cinfo); });
    d->singleScan = !jpeg_has_multiple_scans(&cinfo);
    d->end = cinfo.output_height;
    d->cmykRow.resize(d->cmyk ? std::size_t{cinfo.output_width} * 4 : 0);
}

JpegRows::~JpegRows() = default;

QSize JpegRows::size() const {
    return QSize(static_cast<int>(d->d.cinfo.output_width),
                 static_cast<int>(d->d.cinfo.output_height));
}

bool JpegRows::singleScan() const {
    return d->singleScan;
}

int JpegRows::bandRows() const {
    return d->d.cinfo.max_v_samp_factor * d->d.cinfo.min_DCT_scaled_size;
}

int JpegRows::nextRow() const {
    return static_cast<int>(d->d.cinfo.output_scanline);
}

bool JpegRows::done() {
    return !d->rowsLeft();
}

void JpegRows::read(uchar* bits, qsizetype stride, int until, int limit,
                    const std::function<bool(int)>& progress) {
    jpeg_decompress_struct& cinfo = d->d.cinfo;
    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    const auto stop = static_cast<JDIMENSION>(std::max(until, 0));
    const auto fence = static_cast<JDIMENSION>(std::max(limit, 0));
    const auto row = [&](JDIMENSION y) -> JSAMPROW {
        if (y < fence) {
            return bits + y * stride;
        }
        d->scratch.resize(std::size_t{width} * 3);
        return d->scratch.data();
    };
    const auto goOn = [&] {
        CheckLimits(&cinfo);
        return !progress || progress(int(cinfo.output_scanline));
    };
    d->d.run([&] {
        if (d->cmyk) {
            JSAMPROW cmyk = d->cmykRow.data();
            const bool inverted = cinfo.saw_Adobe_marker;
            while (cinfo.output_scanline < stop && d->rowsLeft()) {
                const JDIMENSION y = cinfo.output_scanline;
                if (jpeg_read_scanlines(&cinfo, &cmyk, 1) == 1) {
                    CmykRowToRgb(cmyk, row(y), width, inverted);
                }
                if (!goOn()) {
                    return;
                }
            }
            return;
        }
        // Straight into the bitmap's own scan lines, several per call. The
        // count asked for never depends on until, so every run makes the
        // same calls at the same rows.
        constexpr JDIMENSION Batch = 16;
        JSAMPROW rows[Batch];
        while (cinfo.output_scanline < stop && d->rowsLeft()) {
            const JDIMENSION first = cinfo.output_scanline;
            const JDIMENSION count = std::min(Batch, height - first);
            for (JDIMENSION i = 0; i < count; ++i) {
                rows[i] = row(first + i);
            }
            jpeg_read_scanlines(&cinfo, rows, count);
            if (!goOn()) {
                return;
            }
        }
    });
}

bool JpegRows::skipTo(int row) {
    jpeg_decompress_struct& cinfo = d->d.cinfo;
    const auto rows = static_cast<JDIMENSION>(std::max(row, 0));
    if (rows > cinfo.output_scanline) {
        d->d.run([&] { jpeg_skip_scanlines(&cinfo, rows - cinfo.output_scanline); });
    }
    return !d->d.err.dataEnded;
}
