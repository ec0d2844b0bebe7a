#include "picture/Zoom.h"

#include "picture/Extended80.h"

#include <QPainter>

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
    // The sum in the x87 80-bit format, stored back as a float.
    const float stored = Extended80TenthStep(factor, direction > 0);
    return stored < 0.0f ? 0.0f : stored;
}

QSize ZoomedSize(QSize natural, float factor) {
    // Each product in the x87 80-bit format, rounded to the nearest integer, halves to even.
    const double width = Extended80RoundedProduct(natural.width(), factor);
    const double height = Extended80RoundedProduct(natural.height(), factor);
    if (!WithinPixelLimits(width, height)) {
        throw PictureError(TooLargeText(Rendering(factor < 1.0f), width, height));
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
