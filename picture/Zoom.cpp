#include "picture/Zoom.h"

#include <cfloat>
#include <cmath>
#include <QPainter>

// The step and size arithmetic is defined in the x87 80-bit format. A compiler
// whose long double is another format needs an emulation here, not a silent
// change of the factors.
static_assert(LDBL_MANT_DIG == 64, "long double must be 80-bit extended precision");

namespace {

PictureError TooLarge(double width, double height) {
    return PictureError(
        QStringLiteral("放大后的图片太大（%1 像素），内存不够").arg(PixelSizeText(width, height)));
}

bool WithinLimits(long double width, long double height) {
    // Written so that NaN fails every test.
    return width <= MaxZoomedSide && height <= MaxZoomedSide &&
           width * height <= static_cast<long double>(MaxBitmapPixels);
}

} // namespace

float StepZoom(float factor, int direction) {
    if (direction == 0) {
        return factor;
    }
    const long double sum = static_cast<long double>(factor) + (direction > 0 ? 0.1L : -0.1L);
    const float stored = static_cast<float>(sum);
    return stored < 0.0f ? 0.0f : stored;
}

QSize ZoomedSize(QSize natural, float factor) {
    const long double f = factor;
    // nearbyint rounds in the default mode: to nearest, halves to even.
    const long double width = std::nearbyint(static_cast<long double>(natural.width()) * f);
    const long double height = std::nearbyint(f * static_cast<long double>(natural.height()));
    if (!WithinLimits(width, height)) {
        throw TooLarge(static_cast<double>(width), static_cast<double>(height));
    }
    if (width <= 0 || height <= 0) {
        return QSize(0, 0);
    }
    return QSize(static_cast<int>(width), static_cast<int>(height));
}

QImage RenderZoomed(const QImage& natural, QSize size) {
    if (size.width() <= 0 || size.height() <= 0) {
        return QImage();
    }
    if (!WithinLimits(size.width(), size.height())) {
        throw TooLarge(size.width(), size.height());
    }
    QImage zoomed(size, QImage::Format_RGB888);
    if (zoomed.isNull()) {
        throw TooLarge(size.width(), size.height());
    }
    // An opaque picture covers every pixel, so white is only needed where it
    // can show through.
    if (natural.isNull() || natural.hasAlphaChannel()) {
        zoomed.fill(Qt::white);
    }
    if (!natural.isNull()) {
        QPainter painter(&zoomed);
        painter.drawImage(QRect(QPoint(0, 0), size), natural);
    }
    return zoomed;
}
