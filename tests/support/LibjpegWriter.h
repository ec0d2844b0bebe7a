#pragma once

#include <cstdio> // jpeglib.h needs FILE
#include <functional>
#include <QByteArray>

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

// The same data under a frame header claiming another size.
QByteArray ClaimingSize(QByteArray jpeg, int width, int height);
