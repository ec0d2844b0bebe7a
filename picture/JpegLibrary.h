#pragma once

// libjpeg-turbo plumbing shared by the JPEG codec files: the error manager
// that turns libjpeg's errors into PictureErrors, and the decompressor and
// compressor objects. Only picture/ includes this.

#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE

#include <jpeglib.h>

#include <QByteArray>
#include <QString>

#include "picture/DecodeBudget.h"
#include "picture/PictureError.h"

namespace jpeglib {

QString PictureName();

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
    // The decode's allowance, looked at with the scan count; null for none.
    const DecodeBudget* budget = nullptr;
    bool abandoned = false; // the budget ran out
    bool tooManyScans = false;
};

jpeg_error_mgr* Install(ErrorManager& err);
// Throws the failure err holds: DecodeAbandoned when the budget ran out,
// TooManyScans past the scan limit, else a PictureError with libjpeg's or
// the program's words.
[[noreturn]] void ThrowFailure(const ErrorManager& err);

// Ends the decode (through the error manager's jump, so only from inside a
// step that run() guards) when the file has passed the scan limit or the
// budget has run out. libjpeg calls it as its progress monitor from the loops
// inside its own calls; every loop of ours calls it once a step as well,
// since jpeg_consume_input and buffered-image output never call the monitor.
void CheckLimits(j_decompress_ptr cinfo);

// Runs calls into libjpeg; false when libjpeg reported an error. Only
// libjpeg's C frames and the step's frames lie between this setjmp and the
// longjmp, and a step holds nothing there that needs cleaning up. GCC never
// inlines a function that calls setjmp.
template <class Step> bool Guarded(ErrorManager& err, Step&& step) {
    if (setjmp(err.jump) != 0) {
        return false;
    }
    step();
    return true;
}

void Create(jpeg_decompress_struct* info);
void Create(jpeg_compress_struct* info);

// A libjpeg codec object with its error manager: every call into libjpeg goes
// through run(), so an error comes back as a PictureError instead of ending
// the program, and the object is destroyed however the work ends.
template <class Info> class Codec {
public:
    Codec() {
        cinfo.err = Install(err);
        if (!Guarded(err, [this] { Create(&cinfo); })) {
            ThrowFailure(err);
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
            ThrowFailure(err);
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
    // The budget, when given, must outlive the decompressor.
    explicit Decompressor(const DecodeBudget* budget = nullptr);

    // Reads the header; a picture beyond the pixel limits fails here, before
    // anything is allocated or shown at its size.
    void readHeader(const QByteArray& bytes);

private:
    jpeg_progress_mgr progress_{};
};

// What libjpeg's coefficient arrays take for a file of several scans (rounded
// up to whole MCUs, as libjpeg allocates them); 0 for a single scan.
qint64 CoefficientBytes(const jpeg_decompress_struct& cinfo);

// Whether the picture is stored as inks (CMYK or YCCK), which libjpeg does
// not turn into RGB itself.
inline bool StoredAsInks(const jpeg_decompress_struct& cinfo) {
    return cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
}

} // namespace jpeglib
