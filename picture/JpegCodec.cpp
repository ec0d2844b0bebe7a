#include "picture/JpegCodec.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

#include "picture/PixelLimits.h"
#include "picture/ZeroedImage.h"

namespace {

// libjpeg's default error_exit ends the process. Ours jumps back to the step
// that called into libjpeg, keeping the message; warnings (corrupt or short
// data) are not printed and decoding goes on, as libjpeg intends.
struct ErrorManager {
    jpeg_error_mgr pub; // first member: libjpeg sees only this part
    std::jmp_buf jump;
    int code = 0;
    char message[JMSG_LENGTH_MAX] = {};
    QString text;           // the program's own words, when it stopped the decode itself
    bool dataEnded = false; // the rest of the scan has no data: libjpeg fills it in flat
};

QString PictureName() {
    return QStringLiteral("JPEG 图片");
}

QString WorkMemoryText(const jpeg_decompress_struct& cinfo) {
    return QStringLiteral("%1太大（%2 像素）：解码要用的内存超过 %3 MiB 的上限")
        .arg(PictureName(), PixelSizeText(cinfo.image_width, cinfo.image_height))
        .arg(MaxJpegWorkBytes >> 20);
}

// What libjpeg's coefficient arrays take for a file of several scans (rounded
// up to whole MCUs, as libjpeg allocates them); 0 for a single scan.
qint64 CoefficientBytes(const jpeg_decompress_struct& cinfo) {
    if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) {
        return 0;
    }
    qint64 bytes = 0;
    for (int i = 0; i < cinfo.num_components; ++i) {
        const jpeg_component_info& c = cinfo.comp_info[i];
        const auto roundUp = [](qint64 value, qint64 step) {
            return (value + step - 1) / step * step;
        };
        bytes += roundUp(c.width_in_blocks, c.h_samp_factor) *
                 roundUp(c.height_in_blocks, c.v_samp_factor) * qint64{sizeof(JBLOCK)};
    }
    return bytes;
}

void JumpOnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->code = err->pub.msg_code;
    (*err->pub.format_message)(cinfo, err->message);
    if (err->code == JERR_NO_BACKING_STORE && cinfo->is_decompressor) {
        // Only reached when the picture needs more than max_memory_to_use.
        err->text = WorkMemoryText(*reinterpret_cast<j_decompress_ptr>(cinfo));
    }
    std::longjmp(err->jump, 1);
}

void StayQuiet(j_common_ptr) {}

// Warnings go unprinted. One is noted: the data of a single-scan picture has
// ended, so every later row would only be libjpeg's flat fill.
void NoteWarning(j_common_ptr cinfo, int level) {
    if (level >= 0) {
        return; // trace messages
    }
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    ++err->pub.num_warnings;
    const int code = err->pub.msg_code;
    if (code == JWRN_JPEG_EOF) {
        err->dataEnded = true;
    } else if (code == JWRN_HIT_MARKER && cinfo->is_decompressor) {
        // Without restart markers the decoder never picks the scan up again.
        err->dataEnded = reinterpret_cast<j_decompress_ptr>(cinfo)->restart_interval == 0;
    }
}

jpeg_error_mgr* Install(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
    err.pub.output_message = StayQuiet;
    err.pub.emit_message = NoteWarning;
    return &err.pub;
}

PictureError Failure(const ErrorManager& err) {
    if (!err.text.isEmpty()) {
        return PictureError(err.text);
    }
    return PictureError(
        QStringLiteral("JPEG error #%1: %2").arg(err.code).arg(QString::fromLatin1(err.message)));
}

// Called by libjpeg as it goes; ends a decode whose file holds too many scans
// (each one is a further pass over the whole picture).
void LimitScans(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor ||
        reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number <= MaxJpegScans) {
        return;
    }
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->text = QStringLiteral("JPEG 图片的扫描超过 %1 遍，数据不正常，没有解码").arg(MaxJpegScans);
    std::longjmp(err->jump, 1);
}

// Runs calls into libjpeg; false when libjpeg reported an error. Only
// libjpeg's C frames and the step's trivially destructible lambda frame lie
// between this setjmp and the longjmp, so nothing is skipped that needs
// cleaning up. GCC never inlines a function that calls setjmp.
template <class Step> bool Guarded(ErrorManager& err, Step&& step) {
    if (setjmp(err.jump) != 0) {
        return false;
    }
    step();
    return true;
}

void Create(jpeg_decompress_struct* info) {
    jpeg_create_decompress(info);
}
void Create(jpeg_compress_struct* info) {
    jpeg_create_compress(info);
}

// A libjpeg codec object with its error manager: every call into libjpeg goes
// through run(), so an error comes back as a PictureError instead of ending
// the program, and the object is destroyed however the work ends.
template <class Info> class Codec {
public:
    Codec() {
        cinfo.err = Install(err);
        if (!Guarded(err, [this] { Create(&cinfo); })) {
            throw Failure(err);
        }
        created_ = true;
    }
    ~Codec() {
        if (created_) {
            jpeg_destroy(reinterpret_cast<j_common_ptr>(&cinfo));
        }
    }
    Codec(const Codec&) = delete;
    Codec& operator=(const Codec&) = delete;

    template <class Step> void run(Step&& step) {
        if (!Guarded(err, step)) {
            throw Failure(err);
        }
    }

    Info cinfo{};
    ErrorManager err;

private:
    bool created_ = false;
};

using Compressor = Codec<jpeg_compress_struct>;

class Decompressor : public Codec<jpeg_decompress_struct> {
public:
    Decompressor() {
        // Beyond this libjpeg asks for backing store, which it does not have:
        // an error before the large arrays are allocated.
        cinfo.mem->max_memory_to_use = static_cast<long>(MaxJpegWorkBytes);
        progress_.progress_monitor = LimitScans;
        cinfo.progress = &progress_;
    }

    // Reads the header; a picture beyond the pixel limits fails here, before
    // anything is allocated or shown at its size.
    void readHeader(const QByteArray& bytes) {
        run([this, &bytes] {
            // An empty buffer is itself a libjpeg error, so this call is guarded too.
            jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                         static_cast<unsigned long>(bytes.size()));
            jpeg_read_header(&cinfo, TRUE);
        });
        if (!WithinPixelLimits(cinfo.image_width, cinfo.image_height)) {
            throw PictureError(TooLargeText(PictureName(), cinfo.image_width, cinfo.image_height));
        }
        // A file of several scans keeps every coefficient of the picture until
        // its last scan. Their memory is known now; libjpeg's own bound above
        // would refuse it only when the first pixels are wanted.
        if (CoefficientBytes(cinfo) > MaxJpegWorkBytes) {
            throw PictureError(WorkMemoryText(cinfo));
        }
    }

private:
    jpeg_progress_mgr progress_{};
};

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

QSize ReadJpegSize(const QByteArray& bytes) {
    Decompressor d;
    d.readHeader(bytes);
    return QSize(static_cast<int>(d.cinfo.image_width), static_cast<int>(d.cinfo.image_height));
}

QImage DecodeJpeg(const QByteArray& bytes) {
    Decompressor d;
    d.readHeader(bytes);
    jpeg_decompress_struct& cinfo = d.cinfo;
    // libjpeg converts grayscale and YCbCr to RGB itself, but not CMYK or YCCK.
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    d.run([&cinfo] { jpeg_start_decompress(&cinfo); });

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    // Rows past the end of the data are never written and stay black.
    QImage image = ZeroedImage(QSize(static_cast<int>(width), static_cast<int>(height)),
                               QImage::Format_RGB888);
    if (image.isNull()) {
        throw PictureError(OutOfMemoryText(PictureName(), width, height));
    }
    std::vector<JSAMPLE> cmykRow(cmyk ? std::size_t{width} * 4 : 0);
    const bool inverted = cinfo.saw_Adobe_marker;
    uchar* const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    // A single-scan picture is decoded while its data is read. Once the data
    // has ended, every later row is libjpeg's flat fill: decoding stops two row
    // bands on (colour upsampling looks one band ahead) and the rest stays
    // black, so a small file claiming a huge size costs little time or memory.
    const bool singleScan = !jpeg_has_multiple_scans(&cinfo);
    const JDIMENSION band =
        JDIMENSION(cinfo.max_v_samp_factor) * JDIMENSION(cinfo.min_DCT_scaled_size);
    JDIMENSION end = height;
    const auto rowsLeft = [&] {
        if (singleScan && d.err.dataEnded && end == height) {
            end = std::min(height, cinfo.output_scanline + 2 * band);
        }
        return cinfo.output_scanline < end;
    };

    d.run([&] {
        if (cmyk) {
            JSAMPROW row = cmykRow.data();
            while (rowsLeft()) {
                const JDIMENSION y = cinfo.output_scanline;
                if (jpeg_read_scanlines(&cinfo, &row, 1) == 1) {
                    CmykRowToRgb(row, bits + y * stride, width, inverted);
                }
            }
            return;
        }
        // Straight into the image's own scan lines, several per call.
        constexpr JDIMENSION Batch = 16;
        JSAMPROW rows[Batch];
        while (rowsLeft()) {
            const JDIMENSION first = cinfo.output_scanline;
            const JDIMENSION count = std::min(Batch, height - first);
            for (JDIMENSION i = 0; i < count; ++i) {
                rows[i] = bits + (first + i) * stride;
            }
            jpeg_read_scanlines(&cinfo, rows, count);
        }
    });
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
