#pragma once

#include <QString>
#include <QtGlobal>

// The largest bitmaps the program makes. A corrupt header or a huge zoom
// factor then gives a clear error instead of taking all memory.
//
// At most 256 Mi pixels in all: 768 MiB at 24-bit colour.
inline constexpr qint64 MaxBitmapPixels = qint64{256} * 1024 * 1024;
// A zoomed rendering is shown in a window, and window systems (X11 among them)
// keep each side of a drawable within 32767 pixels.
inline constexpr int MaxZoomedSide = 32767;

// "W × H" for an error text; sizes too large for an integer stay readable.
QString PixelSizeText(double width, double height);
