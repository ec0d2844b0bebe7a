#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

// Pictures the tests make for the program to store, show and write.
namespace Pictures {

// Detail everywhere, different for every seed: a part of the picture drawn
// from the wrong rows or columns, upsampled from the wrong neighbours, or
// taken from another picture, shows.
QImage Detailed(int width, int height, int seed = 0);

// One flat colour, as a JPEG (EncodeJpeg at quality) or a BMP.
QByteArray FlatJpeg(QSize size, const QColor& colour, int quality = 80);
QByteArray FlatBmp(QSize size, const QColor& colour);

// A BMP whose header claims width x height at bits per pixel but whose file
// ends after length bytes (at least 54).
QByteArray ShortBmp(int width, int height, int bits, int length);

} // namespace Pictures
