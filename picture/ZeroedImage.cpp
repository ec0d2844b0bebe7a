/*
 * Takes zeroed memory from calloc and wraps it in a QImage that owns it, so std::free runs once
 * the last copy lets go.
 */
#include "picture/ZeroedImage.h"

#include <cstdlib>

QImage ZeroedImage(QSize size, QImage::Format format) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QImage();
    }
    // For example, 5 pixels of 24 bits make 120 bits, and (120 + 31) / 32 * 4 gives a 16-byte row.
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 32 bits, as QImage pads its own.
    const qsizetype bytesPerLine = ((qsizetype{size.width()} * depth + 31) / 32) * 4;
    void* data = std::calloc(static_cast<std::size_t>(size.height()),
                             static_cast<std::size_t>(bytesPerLine));
    if (data == nullptr) {
        return QImage();
    }
    QImage image(static_cast<uchar*>(data), size.width(), size.height(), bytesPerLine, format,
                 std::free, data);
    // A null image has not taken the block over, so it is released here.
    if (image.isNull()) {
        std::free(data);
    }
    return image;
}
