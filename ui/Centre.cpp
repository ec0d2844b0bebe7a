#include "ui/Centre.h"

#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>
#include <QWindow>

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
}

namespace {

// The window system's frame is known only once a window is shown: until then
// a usual title bar and border.
QMargins FrameOf(const QWidget& window) {
    if (const QWindow* handle = window.windowHandle(); handle && handle->isVisible())
        if (const QMargins known = handle->frameMargins(); !known.isNull())
            return known;
    return QMargins(4, 36, 4, 4);
}

} // namespace

void PlaceOnScreen(QWidget& window, QSize wanted) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        window.resize(wanted);
        return;
    }
    const QRect area = screen->availableGeometry();
    const QMargins frame = FrameOf(window);
    const QSize room = area.size().shrunkBy(frame);
    const QSize size = wanted.boundedTo(room).expandedTo(window.minimumSize());
    window.resize(size);
    const QSize outer = size.grownBy(frame);
    // The frame's top left: centred, and never above or left of the area, so
    // that the title bar stays where the pointer reaches it.
    QPoint at = area.topLeft() +
                QPoint((area.width() - outer.width()) / 2, (area.height() - outer.height()) / 2);
    at.setX(qMax(at.x(), area.left()));
    at.setY(qMax(at.y(), area.top()));
    window.move(at);
}
