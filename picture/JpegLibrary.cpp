#include "picture/JpegLibrary.h"

#include <jerror.h>

#include "picture/JpegCodec.h"
#include "picture/PixelLimits.h"

namespace jpeglib {

namespace {

QString WorkMemoryText(const jpeg_decompress_struct& cinfo) {
    return QStringLiteral("%1太大（%2 像素）：解码要用的内存超过 %3 MiB 的上限")
        .arg(PictureName(), PixelSizeText(cinfo.image_width, cinfo.image_height))
        .arg(MaxJpegWorkBytes >> 20);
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

void LimitsMonitor(j_common_ptr cinfo) {
    if (cinfo->is_decompressor) {
        CheckLimits(reinterpret_cast<j_decompress_ptr>(cinfo));
    }
}

} // namespace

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

QString PictureName() {
    return QStringLiteral("JPEG 图片");
}

jpeg_error_mgr* Install(ErrorManager& err) {
    jpeg_std_error(&err.pub);
    err.pub.error_exit = JumpOnError;
    err.pub.output_message = StayQuiet;
    err.pub.emit_message = NoteWarning;
    return &err.pub;
}

void ThrowFailure(const ErrorManager& err) {
    if (err.abandoned) {
        throw DecodeAbandoned();
    }
    if (err.tooManyScans) {
        throw TooManyScans(err.text);
    }
    if (!err.text.isEmpty()) {
        throw PictureError(err.text);
    }
    throw PictureError(
        QStringLiteral("JPEG error #%1: %2").arg(err.code).arg(QString::fromLatin1(err.message)));
}

void CheckLimits(j_decompress_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    // Each scan is a further pass over the whole picture.
    if (cinfo->input_scan_number > MaxJpegScans) {
        err->text =
            QStringLiteral("JPEG 图片的扫描超过 %1 遍，数据不正常，没有解码").arg(MaxJpegScans);
        err->tooManyScans = true;
        std::longjmp(err->jump, 1);
    }
    if (err->budget && err->budget->spent()) {
        err->abandoned = true;
        std::longjmp(err->jump, 1);
    }
}

void Create(jpeg_decompress_struct* info) {
    jpeg_create_decompress(info);
}
void Create(jpeg_compress_struct* info) {
    jpeg_create_compress(info);
}

Decompressor::Decompressor(const DecodeBudget* budget) {
    err.budget = budget;
    // Beyond this libjpeg asks for backing store, which it does not have:
    // an error before the large arrays are allocated.
    cinfo.mem->max_memory_to_use = static_cast<long>(MaxJpegWorkBytes);
    progress_.progress_monitor = LimitsMonitor;
    cinfo.progress = &progress_;
}

void Decompressor::readHeader(const QByteArray& bytes) {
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

} // namespace jpeglib
