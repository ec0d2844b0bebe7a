#pragma once

#include <QString>
#include <QtGlobal>

// The largest pictures the program makes or decodes, the same for a JPEG, a
// BMP and a zoomed rendering. A corrupt header or a huge zoom factor then gives
// a clear error instead of taking all memory.
//
// At most 256 Mi pixels in all: 768 MiB at 24-bit colour (a JPEG, a rendering),
// 1 GiB at 32 bits (Qt reads every BMP of 16 bits or more that way).
inline constexpr qint64 MaxBitmapPixels = qint64{256} * 1024 * 1024;
// A side is at most what a view can take (Qt's QWIDGETSIZE_MAX). The views are
// drawn into their window's buffer, not made windows of their own, so the
// 32767-pixel side of a window-system drawable does not apply.
inline constexpr qint64 MaxPictureSide = (qint64{1} << 24) - 1;
// libjpeg's own memory for one decode (a progressive picture keeps all its
// coefficients, 2 bytes per sample): beside the bitmap, at most this much.
inline constexpr qint64 MaxJpegWorkBytes = qint64{512} * 1024 * 1024;
// Encoders write about 10 scans; a file with more than this is not a picture
// worth the time each further scan costs.
inline constexpr int MaxJpegScans = 100;

// "W × H" for an error text; sizes too large for an integer stay readable.
QString PixelSizeText(double width, double height);

// Whether a picture of that size is within the limits above; NaN is not.
bool WithinPixelLimits(double width, double height);

// "<what>太大（W × H 像素）：…" naming the limit passed.
QString TooLargeText(const QString& what, double width, double height);

// "<what>太大（W × H 像素），内存不够": within the limits, but its memory could not be had.
QString OutOfMemoryText(const QString& what, double width, double height);
