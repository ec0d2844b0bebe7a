#include "picture/Zoom.h"

#include <cfloat>
#include <cmath>
#include <QPainter>

// The step and size arithmetic is defined in the x87 80-bit format. A compiler
// whose long double is another format needs an emulation here, not a silent
// change of the factors.
static_assert(LDBL_MANT_DIG == 64, "long double must be 80-bit extended precision");

namespace {

// A factor below 1 shrinks; the text says which way the step went.
QString Rendering(bool shrunk) {
    return shrunk ? QStringLiteral("缩小后的图片") : QStringLiteral("放大后的图片");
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
    if (!WithinPixelLimits(static_cast<double>(width), static_cast<double>(height))) {
        throw PictureError(TooLargeText(Rendering(factor < 1.0f), static_cast<double>(width),
                                        static_cast<double>(height)));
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
    const QString what = Rendering(qint64{size.width()} * size.height() <
                                   qint64{natural.width()} * natural.height());
    if (!WithinPixelLimits(size.width(), size.height())) {
        throw PictureError(TooLargeText(what, size.width(), size.height()));
    }
    QImage zoomed(size, QImage::Format_RGB888);
    if (zoomed.isNull()) {
        throw PictureError(OutOfMemoryText(what, size.width(), size.height()));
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
