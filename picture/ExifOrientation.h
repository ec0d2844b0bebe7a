#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>

// The way up a camera recorded for a JPEG (the Exif orientation, 1 to 8), and
// turning decoded pixels upright by it. The stored bytes are never changed.

// The orientation in the file's Exif block; 1 (as stored) when there is no
// such block, when it is broken or cut short, or when its value lies outside
// 1..8. Only the markers before the picture data are read.
int ReadExifOrientation(const QByteArray& jpeg);

// The upright picture's size: width and height swap for 5 to 8.
QSize OrientedSize(QSize stored, int orientation);

// The stored picture turned upright; the image itself for 1 or a value
// outside 1..8. Exact: every pixel is moved, none is resampled.
QImage Oriented(const QImage& stored, int orientation);

// The rectangle of the stored picture (of size stored) that Oriented() turns
// into area of the upright picture.
QRect StoredRect(const QRect& area, QSize stored, int orientation);
