#pragma once

#include <QByteArray>
#include <QImage>

// The reference for storing a pasted bitmap: the plain libjpeg-turbo loop over
// an RGB32 (little-endian) or RGB888 picture into memory, baseline at the given
// quality. No error handling beyond libjpeg's own: it is given only good pictures.
QByteArray BareJpegEncode(const QImage& image, int quality);
