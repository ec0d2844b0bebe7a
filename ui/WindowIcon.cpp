/*
 * Draws the window icon once into six transparent pixmaps of rising size and returns the same
 * cached icon on later calls.
 */
#include "ui/WindowIcon.h"

#include "picture/ProgramIcon.h"

#include <QPainter>
#include <QPixmap>

namespace {

QPixmap Render(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawing uses a 32-unit square: at size 48 the factor is 1.5.
    painter.scale(size / 32.0, size / 32.0);
    DrawWindowIcon(painter);
    return pixmap;
}

} // namespace

QIcon WindowIcon() {
    static const QIcon icon = [] {
        QIcon built;
        for (const int size : {16, 24, 32, 48, 64, 128})
            built.addPixmap(Render(size));
        return built;
    }();
    return icon;
}
