/*
 * Paints two folders and, while the timer runs, two sheets gliding in an arc from the left one to
 * the right one. Play and Stop control the timer, whose ticks reach Advance; it steps frame_ and
 * asks for a repaint. paintEvent works out the positions from frame_ and the visible area, so no
 * other animation state is kept between frames.
 */
#include "ui/CopyAnimation.h"

#include <cmath>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int FrameMs = 70;

void DrawFolder(QPainter& p, const QRectF& box) {
    const QColor edge(128, 96, 16);
    p.setPen(QPen(edge, 1));
    // The tab, then the body in front of it.
    p.setBrush(QColor(230, 190, 80));
    p.drawRect(QRectF(box.left(), box.top(), box.width() * 0.4, box.height() * 0.2));
    p.setBrush(QColor(250, 214, 110));
    p.drawRect(
        QRectF(box.left(), box.top() + box.height() * 0.15, box.width(), box.height() * 0.85));
}

void DrawSheet(QPainter& p, const QPointF& centre, double angle) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    const QRectF sheet(-7, -9, 14, 18);
    p.drawRect(sheet);
    p.setPen(QPen(QColor(150, 150, 200), 1));
    for (int line = 0; line < 4; ++line)
        p.drawLine(QPointF(-4, -5 + line * 4), QPointF(4, -5 + line * 4));
    p.restore();
}

} // namespace

TCopyAnimation::TCopyAnimation(QWidget* parent) : QWidget(parent) {
    timer_.setInterval(FrameMs);
    connect(&timer_, &QTimer::timeout, this, &TCopyAnimation::Advance);
}

// A call while the loop is running starts it over from frame 0 with a fresh interval.
void TCopyAnimation::Play() {
    frame_ = 0;
    timer_.start();
    update();
}

void TCopyAnimation::Stop() {
    timer_.stop();
    // The timer has stopped by now, so this repaint finds Active() false and draws the folders
    // alone.
    update();
}

void TCopyAnimation::Advance() {
    frame_ = (frame_ + 1) % Frames;
    update();
}

void TCopyAnimation::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scene keeps to the part of the control the dialog shows.
    const QRectF area = QRectF(visibleRegion().boundingRect()).adjusted(2, 2, -2, -2);
    if (area.width() < 60 || area.height() < 30)
        return;
    const double folderWidth = 44, folderHeight = 34;
    const double bottom = area.bottom() - 2;
    const QRectF from(area.left() + 8, bottom - folderHeight, folderWidth, folderHeight);
    const QRectF to(area.right() - 8 - folderWidth, bottom - folderHeight, folderWidth,
                    folderHeight);
    DrawFolder(p, from);
    DrawFolder(p, to);
    if (!Active())
        return;
    // Two sheets half a loop apart, on an arc from one folder's mouth to the other's.
    for (int offset : {0, Frames / 2}) {
        // With frame_ at 12 the sheets stand at t = 0.75 and, as 20 wraps to 4, at t = 0.25.
        const double t = double((frame_ + offset) % Frames) / Frames;
        const QPointF start(from.center().x(), from.top() + 6);
        const QPointF end(to.center().x(), to.top() + 6);
        const double x = start.x() + (end.x() - start.x()) * t;
        // The sine is 0 at t = 0 and 1 at t = 0.5: in an area 60 high the sheet is 60 - 34 - 4 =
        // 22 above its start at mid-flight, where its tilt passes through 0.
        const double lift = std::sin(t * M_PI) * (area.height() - folderHeight - 4);
        DrawSheet(p, QPointF(x, start.y() - lift), -30 + 60 * t);
    }
}
