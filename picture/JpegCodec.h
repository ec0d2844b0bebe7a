#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "picture/DecodeBudget.h"
#include "picture/PictureError.h"

// JPEG files through libjpeg-turbo. Every failure is a PictureError whose text
// is "JPEG error #N: " and libjpeg's own message; corrupt data never ends the
// program.

// A JPEG of more scans than MaxJpegScans: every decode of it fails the same
// way, however small.
class TooManyScans : public PictureError {
public:
    using PictureError::PictureError;
};

// The picture's size from its header alone; no pixels are decoded. A size
// beyond the pixel limits is an error here already.
QSize ReadJpegSize(const QByteArray& bytes);

// The whole picture at full scale as Format_RGB888, grayscale and CMYK sources
// included. Data that ends early or is partly corrupt still gives the picture
// libjpeg recovers, as other viewers show it; rows past the end of the data
// of a single-scan picture are black. libjpeg's own memory and the number of
// scans are bounded (PixelLimits.h).
// A reduction of 2, 4 or 8 decodes it that much smaller (DCT scaling).
// Once budget runs out the decode stops within a step: DecodeAbandoned.
QImage DecodeJpeg(const QByteArray& bytes, int reduction = 1,
                  const DecodeBudget& budget = DecodeBudget());

// The memory a DecodeJpeg at that reduction takes, from the header alone:
// its bitmap and, for a file of several scans, libjpeg's coefficients of the
// whole picture. Throws as DecodeJpeg does for a bad header.
qint64 JpegDecodeBytes(const QByteArray& bytes, int reduction);

// A progressive JPEG at an eighth of its size from its first scans alone,
// those that carry every block's DC coefficient (all that an eighth-size
// decode takes of a luminance block), so most of the file is never decoded.
// A null image for a JPEG that is not progressive or is CMYK. Data that ends
// early gives what it holds, as DecodeJpeg does; the scan limit and the
// budget hold as they do there, counted scan by scan.
QImage DecodeJpegDcScans(const QByteArray& bytes, const DecodeBudget& budget = DecodeBudget());

// A bitmap of the picture's size for a decoder to write into (JpegRows.h):
// Format_RGB888, every pixel black until written. PictureError when its
// memory cannot be had.
QImage NewJpegBitmap(QSize size);

// A baseline (never progressive) 24-bit colour JPEG file at the given quality
// (1..100), libjpeg's default settings otherwise.
QByteArray EncodeJpeg(const QImage& image, int quality);
