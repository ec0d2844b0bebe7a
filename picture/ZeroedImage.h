#pragma once

#include <QImage>
#include <QSize>

// An image whose pixels all start as zero bytes, for a decoder to write into:
// what the file never writes stays zero (black, or colour 0 of a palette)
// instead of leftover heap bytes. Its memory comes from calloc, so rows that
// are never written cost no memory until they are read or drawn. A null image
// when the memory cannot be had.
QImage ZeroedImage(QSize size, QImage::Format format);
