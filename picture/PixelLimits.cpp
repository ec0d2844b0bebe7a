#include "picture/PixelLimits.h"

#include <cmath>

namespace {

QString Side(double value) {
    // Whole numbers up to 10^15 print as digits, larger or non-finite ones in short form.
    if (std::isfinite(value) && std::fabs(value) < 1e15) {
        return QString::number(value, 'f', 0);
    }
    return QString::number(value, 'g', 4);
}

} // namespace

QString PixelSizeText(double width, double height) {
    return QStringLiteral("%1 × %2").arg(Side(width), Side(height));
}

bool WithinPixelLimits(double width, double height) {
    // Written so that NaN fails every test; long double holds the product exactly.
    return width <= MaxPictureSide && height <= MaxPictureSide &&
           static_cast<long double>(width) * height <= static_cast<long double>(MaxBitmapPixels);
}

QString TooLargeText(const QString& what, double width, double height) {
    const bool sideTooLong = !(width <= MaxPictureSide && height <= MaxPictureSide);
    const QString limit = sideTooLong ? QStringLiteral("每边最多 %1 像素").arg(MaxPictureSide)
                                      : QStringLiteral("最多 %1 像素").arg(MaxBitmapPixels);
    return QStringLiteral("%1太大（%2 像素）：%3").arg(what, PixelSizeText(width, height), limit);
}

QString OutOfMemoryText(const QString& what, double width, double height) {
    return QStringLiteral("%1太大（%2 像素），内存不够").arg(what, PixelSizeText(width, height));
}
