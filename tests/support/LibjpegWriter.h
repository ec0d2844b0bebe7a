#pragma once

#include <cstdio> // jpeglib.h needs FILE
#include <functional>
#include <QByteArray>
#include <QImage>

#include <jpeglib.h>

// A JPEG written by libjpeg itself, for what EncodeJpeg never writes (other
// colour spaces, sampling, progressive scans, restart markers) and for files
// changed by hand afterwards. Tests and benchmarks share it.
//
// row fills scan line y: width samples of as many components as space has
// (1 for grayscale, 4 for CMYK and the four-byte RGB forms, else 3).
// settings, when given, changes the parameters after jpeg_set_defaults.
QByteArray LibjpegWrite(int width, int height, J_COLOR_SPACE space,
                        const std::function<void(int y, JSAMPLE* row)>& row,
                        const std::function<void(jpeg_compress_struct&)>& settings = {});

// Fine diagonal stripes in every channel, RGB or CMYK, baseline or
// progressive, at quality (75 is libjpeg's default).
inline QByteArray StripedJpeg(int width, int height, bool cmyk, bool progressive, int quality) {
    const int components = cmyk ? 4 : 3;
    return LibjpegWrite(
        width, height, cmyk ? JCS_CMYK : JCS_RGB,
        [&](int y, JSAMPLE* row) {
            for (size_t i = 0; i < size_t(width * components); ++i)
                row[i] = JSAMPLE((i * 7 + size_t(y) * 3) & 0xFF);
        },
        [&](jpeg_compress_struct& c) {
            jpeg_set_quality(&c, quality, TRUE);
            if (progressive)
                jpeg_simple_progression(&c);
        });
}

// A picture written as a progressive JPEG (libjpeg's simple progression) at
// quality, as many programs save for the web.
QByteArray ProgressiveJpeg(const QImage& picture, int quality);

// A flat grey 4:2:0 progressive JPEG of that many scans (at least 7): its
// luminance's refinement scan repeated, all before the colours' DC scan, so
// that every decode, an eighth-size one from the first scans too, reads them.
QByteArray ScanBomb(int width, int height, int scans);

// The same data under a frame header claiming another size.
QByteArray ClaimingSize(QByteArray jpeg, int width, int height);
