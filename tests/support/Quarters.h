#pragma once

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"

#include <cstdlib>
#include <QColor>
#include <QDebug>
#include <QImage>
#include <QPainter>

// A picture of four flat coloured quarters: a picture drawn shifted, scaled
// wrongly, turned or taken from the wrong source shows in the colour at the
// centre of a quarter.
namespace Quarters {

inline const QColor Colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

inline QImage Image(int width, int height, QImage::Format format = QImage::Format_RGB888) {
    QImage image(width, height, format);
    QPainter painter(&image);
    const int w = width / 2;
    const int h = height / 2;
    painter.fillRect(0, 0, w, h, Colours[0]);
    painter.fillRect(w, 0, width - w, h, Colours[1]);
    painter.fillRect(0, h, w, height - h, Colours[2]);
    painter.fillRect(w, h, width - w, height - h, Colours[3]);
    return image;
}

inline QByteArray Jpeg(int width, int height) {
    return EncodeJpeg(Image(width, height), 90);
}

inline QByteArray Bmp(int width, int height) {
    return EncodeBmp(Image(width, height));
}

inline bool Near(const QColor& seen, const QColor& want, int tolerance) {
    return std::abs(seen.red() - want.red()) <= tolerance &&
           std::abs(seen.green() - want.green()) <= tolerance &&
           std::abs(seen.blue() - want.blue()) <= tolerance;
}

// Whether the area of image is the quarters picture (within the tolerance
// that JPEG and resampling leave on flat colours).
inline bool ShownIn(const QImage& image, const QRect& area, int tolerance = 24) {
    const int w = area.width();
    const int h = area.height();
    const QPoint centres[4] = {
        {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    for (int i = 0; i < 4; ++i) {
        const QColor seen = image.pixelColor(area.topLeft() + centres[i]);
        if (!Near(seen, Colours[i], tolerance)) {
            qWarning() << "quarter" << i << "shows" << seen << "instead of" << Colours[i];
            return false;
        }
    }
    return true;
}

} // namespace Quarters
