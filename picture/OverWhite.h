#pragma once

#include <QImage>

// The picture as an opaque bitmap: where it has transparency it is drawn over
// white; a picture without an alpha channel is returned as it is. A JPEG has
// no transparency, so what it stores of a picture is this. PictureError when
// the bitmap's memory cannot be had.
QImage OverWhite(const QImage& image);
