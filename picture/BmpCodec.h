#pragma once

#include <QByteArray>
#include <QImage>

#include "picture/PictureError.h"

// Windows BMP files through Qt's own reader and writer, never another format.

// Throws PictureError "Bitmap image is not valid: <reader's reason>".
QImage DecodeBmp(const QByteArray& bytes);

// A 24-bit BMP file; throws PictureError when the writer fails.
QByteArray EncodeBmp(const QImage& image);
