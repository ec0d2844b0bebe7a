#pragma once

#include <QImage>
#include <QSize>

#include "picture/PictureError.h"
#include "picture/PixelLimits.h"

// The viewer's zoom arithmetic. The factor is a 32-bit float; 1.0 is natural size.

// One zoom step: direction > 0 enlarges by 0.1, direction < 0 shrinks by 0.1
// (never below 0.0), 0 leaves the factor. The sum is formed in x87 80-bit
// extended precision with the extended constant 0.1 and stored back as a
// float: the factors are then 1.1000000238, 1.2000000477 ... upward and
// 0.8999999762 ... downward, and n steps up and n down return to exactly 1.0
// for n up to 30.
float StepZoom(float factor, int direction);

// The rendering's size: width × factor and factor × height, each product in
// extended precision rounded to the nearest integer, halves to even; a factor
// below 0 gives 0 × 0. Throws PictureError when the size passes the pixel
// limits, the same as for a decoded picture.
QSize ZoomedSize(QSize natural, float factor);

// A size × size bitmap (Format_RGB888) starting white with natural stretched
// over all of it; a null image when a side is 0. Throws PictureError when the
// size is beyond the limits above or its memory cannot be had. Always renders
// from the natural picture, never from an earlier rendering.
QImage RenderZoomed(const QImage& natural, QSize size);

// The size a picture of natural size is drawn at to fit whole in pane: as
// large as the pane allows, never above natural size, its proportions kept
// (each side at least 1). 0 × 0 for an empty picture or pane.
QSize FittedSize(QSize natural, QSize pane);

// The largest of 1, 2, 4 and 8 by which a JPEG decode of a picture of size
// natural can be reduced (libjpeg's DCT scaling) and still cover target.
int DctReduction(QSize natural, QSize target);
