#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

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

// The thumbnail of a stored picture (".jpg" or ".bmp", compared lower-cased):
// upright as its Exif orientation says, at most ThumbnailSide on its long side.
// Throws PictureError when the bytes do not decode under their extension or
// the extension is neither.
QImage MakeThumbnail(const QByteArray& bytes, const QString& ext);

// The file a thumbnail is kept as, and back; ReadThumbnail throws PictureError.
QByteArray EncodeThumbnail(const QImage& thumbnail);
QImage ReadThumbnail(const QByteArray& file);
