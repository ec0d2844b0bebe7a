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
