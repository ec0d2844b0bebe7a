#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "picture/PictureError.h"

// Windows BMP files through Qt's own reader and writer, never another format.

// The picture's size from its header alone; no pixels are decoded. Throws
// PictureError when the bytes do not begin with a BMP header, or for a size
// beyond the pixel limits.
QSize ReadBmpSize(const QByteArray& bytes);

// The bits per pixel the header states (1, 4, 8, 16, 24 or 32 in a valid
// file); throws as ReadBmpSize does.
int ReadBmpBitsPerPixel(const QByteArray& bytes);

// Throws PictureError "Bitmap image is not valid: <reader's reason>".
QImage DecodeBmp(const QByteArray& bytes);

// A 24-bit BMP file; throws PictureError when the writer fails.
QByteArray EncodeBmp(const QImage& image);
