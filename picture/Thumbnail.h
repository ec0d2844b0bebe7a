#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "picture/DecodeBudget.h"
#include "picture/PictureError.h"

// Small upright pictures for a folder's grid of tiles, made from a picture's
// stored bytes and kept as JPEG files of their own.

// The longest side of a thumbnail, in pixels.
constexpr int ThumbnailSide = 256;

// The size a picture of size natural is shown at as a thumbnail: its own size
// when that is small enough already, else shrunk to ThumbnailSide on its long
// side, keeping its shape (never below one pixel).
QSize ThumbnailSize(QSize natural);

// How much smaller a JPEG of size stored is decoded (1, 2, 4 or 8) through
// libjpeg's DCT scaling so that the decode still covers its thumbnail.
int ThumbnailReduction(QSize stored);

// The most memory one thumbnail may take while it is made. A picture within
// the pixel limits can decode to 2 GiB (a 32-bit BMP, which Qt copies once
// more to shrink it); the viewer shows it, the grid does not make it small.
inline constexpr qint64 MaxThumbnailWorkBytes = qint64{512} * 1024 * 1024;

// A picture whose thumbnail would take more than MaxThumbnailWorkBytes: its
// bytes may well be a picture, only too large to make small.
class ThumbnailRefused : public PictureError {
public:
    using PictureError::PictureError;
};

// The memory a thumbnail of the stored picture takes at its peak, from its
// header alone: the decode (width x height x bytes per pixel as the decoder
// keeps them, and a progressive JPEG's coefficients) and the copy shrinking
// makes. Throws PictureError as MakeThumbnail does for a bad header.
qint64 ThumbnailWorkBytes(const QByteArray& bytes, const QString& ext);

// The thumbnail of a stored picture (".jpg" or ".bmp", compared lower-cased):
// upright as its Exif orientation says, at most ThumbnailSide on its long side.
// Throws PictureError when the bytes do not decode under their extension or
// the extension is neither; ThumbnailRefused, before anything is decoded, for
// a picture past MaxThumbnailWorkBytes; DecodeAbandoned once budget runs out.
QImage MakeThumbnail(const QByteArray& bytes, const QString& ext,
                     const DecodeBudget& budget = DecodeBudget());

// The file a thumbnail is kept as, and back; ReadThumbnail throws PictureError.
QByteArray EncodeThumbnail(const QImage& thumbnail);
QImage ReadThumbnail(const QByteArray& file);
