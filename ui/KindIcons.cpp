/*
 * Paints the catalogue's icons and the picture of a key ring in code, without image files.
 * KindIcon makes its three icons at the first call and keeps them, while KeysPicture paints anew
 * each time. Both need a running GUI application, as QPixmap does.
 */
#include "ui/KindIcons.h"

#include <array>
#include <QPainter>
#include <QPainterPath>

namespace {

QPixmap Canvas(int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's pixels are undefined until filled.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

void DrawFolder(QPainter& p) {
    p.setPen(QColor(150, 110, 20));
    p.setBrush(QColor(240, 200, 70));
    p.drawRect(1, 4, 13, 10);
    p.drawRect(1, 2, 5, 2);
    // The paler front is drawn last and covers the back from y 6 down, leaving a darker strip
    // above it.
    p.setBrush(QColor(252, 226, 120));
    p.drawRect(1, 6, 13, 8);
}

QPixmap PictureIcon() {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    p.setPen(QColor(90, 90, 90));
    p.setBrush(Qt::white);
    p.drawRect(2, 1, 11, 13);
    p.fillRect(4, 3, 8, 9, QColor(140, 200, 250)); // sky
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 210, 40));
    p.drawEllipse(QPoint(10, 5), 1, 1); // sun
    p.setBrush(QColor(60, 150, 60));
    p.drawPolygon(QPolygon({QPoint(4, 11), QPoint(7, 6), QPoint(10, 11)})); // hill
    return pixmap;
}

QPixmap FolderIcon() {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    DrawFolder(p);
    return pixmap;
}

QPixmap LockedFolderIcon() {
    QPixmap pixmap = Canvas(16);
    QPainter p(&pixmap);
    DrawFolder(p);
    // Switched on only after the folder is drawn, so its straight edges stay sharp.
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 70, 80), 1.4));
    // Angles count in sixteenths of a degree: 180 * 16 is the upper half circle. Its ends lie at
    // 6.5 + 3 = 9.5, where the lock's body begins.
    p.drawArc(QRectF(8, 6.5, 5, 6), 0, 180 * 16); // shackle
    p.setPen(QColor(60, 50, 10));
    p.setBrush(QColor(200, 160, 40));
    p.drawRect(QRectF(7.5, 9.5, 6, 5));
    p.fillRect(QRectF(10, 11, 1, 2), QColor(60, 50, 10)); // keyhole
    return pixmap;
}

} // namespace

QIcon KindIcon(TItemKind kind) {
    // The order must follow the TItemKind values, since the kind is the index. A value out of
    // range gets the plain folder.
    static const std::array<QIcon, 3> icons = {QIcon(PictureIcon()), QIcon(FolderIcon()),
                                               QIcon(LockedFolderIcon())};
    return kind >= ikPicture && kind <= ikLockedFolder ? icons[size_t(kind)] : icons[ikFolder];
}

QPixmap KeysPicture() {
    QPixmap pixmap = Canvas(48);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 120, 130), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(14, 13), 9, 9); // the ring
    auto key = [&p](QColor metal, double angle) {
        // save() and restore() keep one key's shift and turn from adding to the next. The origin
        // (20, 20) lies about 9.2 from the ring's centre, so the keys hang on its rim of radius 9.
        p.save();
        p.translate(20, 20);
        p.rotate(angle);
        p.setPen(QPen(metal.darker(150), 1));
        p.setBrush(metal);
        QPainterPath shape;
        shape.addEllipse(QPointF(4, 0), 5, 5);
        shape.addRect(QRectF(8, -1.5, 18, 3));
        shape.addRect(QRectF(19, 1.5, 2.5, 4));
        shape.addRect(QRectF(23, 1.5, 2.5, 3));
        // simplified() joins the overlapping parts into one outline. Otherwise their inner edges
        // would be drawn and the overlap of head and shaft, x 8 to 9, left unfilled.
        p.drawPath(shape.simplified());
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(3, 0), 1.6, 1.6);
        p.restore();
    };
    key(QColor(225, 180, 40), 35);
    key(QColor(190, 195, 205), 75);
    return pixmap;
}
