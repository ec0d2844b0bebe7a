/*
 * Paints the icon back to front in fixed coordinates that fit a 32 × 32 square, each shape
 * covering part of those before it. The painter's pen and brush are left changed.
 */
#include "picture/ProgramIcon.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

void DrawWindowIcon(QPainter& p) {
    // The folder behind: its tab, then its body.
    const QColor folder(236, 186, 58);
    p.setPen(QPen(folder.darker(170), 1.2));
    p.setBrush(folder.darker(112));
    // The body starts at y = 6 and hides the tab's lower half, rounded corners included.
    p.drawRoundedRect(QRectF(2, 3, 11, 6), 1.5, 1.5);
    QLinearGradient body(0, 5, 0, 24);
    body.setColorAt(0, folder.lighter(115));
    body.setColorAt(1, folder);
    p.setBrush(body);
    p.drawRoundedRect(QRectF(2, 6, 26, 18), 2, 2);

    // The picture in front: a white frame, sky, sun and two hills.
    const QRectF frame(7, 11, 23, 19);
    p.setPen(QPen(QColor(70, 70, 80), 1.2));
    p.setBrush(Qt::white);
    p.drawRect(frame);
    // Inset by 2.5 on each side, 18 × 14 remains, with white showing around it.
    const QRectF view = frame.adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient sky(0, view.top(), 0, view.bottom());
    sky.setColorAt(0, QColor(70, 140, 230));
    sky.setColorAt(1, QColor(180, 220, 250));
    p.setPen(Qt::NoPen);
    p.setBrush(sky);
    p.drawRect(view);
    // The near hill runs 1 past the right edge; the clip cuts it off, and restore() lifts the clip
    // again.
    p.save();
    p.setClipRect(view);
    p.setBrush(QColor(255, 210, 40));
    p.drawEllipse(QPointF(view.right() - 4, view.top() + 4), 2.6, 2.6);
    QPainterPath far;
    far.moveTo(view.left(), view.bottom());
    far.lineTo(view.left() + 6, view.top() + 6);
    far.lineTo(view.left() + 12, view.bottom());
    p.setBrush(QColor(60, 150, 70));
    p.drawPath(far);
    QPainterPath near;
    near.moveTo(view.left() + 5, view.bottom());
    near.quadTo(view.left() + 12, view.top() + 5, view.right() + 1, view.bottom());
    p.setBrush(QColor(35, 115, 45));
    p.drawPath(near);
    p.restore();
}
