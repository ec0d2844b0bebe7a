#include "picture/Zoom.h"

#include "picture/Extended80.h"

#include <algorithm>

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

QSize FittedSize(QSize natural, QSize pane) {
    const qint64 w = natural.width();
    const qint64 h = natural.height();
    const qint64 pw = pane.width();
    const qint64 ph = pane.height();
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return QSize(0, 0);
    if (w <= pw && h <= ph)
        return natural;
    // The side that meets the pane first sets the scale; the other is rounded.
    if (w * ph >= h * pw)
        return QSize(int(pw), int(std::max<qint64>(1, (h * pw * 2 + w) / (2 * w))));
    return QSize(int(std::max<qint64>(1, (w * ph * 2 + h) / (2 * h))), int(ph));
}

int DctReduction(QSize natural, QSize target) {
    // libjpeg gives ceil(side / reduction) pixels a side.
    const auto covers = [&](int d) {
        return (natural.width() + d - 1) / d >= target.width() &&
               (natural.height() + d - 1) / d >= target.height();
    };
    for (int d : {8, 4, 2})
        if (covers(d))
            return d;
    return 1;
}
