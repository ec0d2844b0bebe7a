/*
 * Paints the command icons with QPainter instead of loading image files. Each drawing function
 * gets a painter already scaled to the 16-unit space, and kDrawings maps an icon number to its
 * function, or to null where the number has no picture. Render turns one drawing into a
 * transparent pixmap, and CommandIcon builds the whole set once, in two sizes, then hands icons
 * out by number. Shapes are painted back to front, so the order of the calls within a drawing
 * decides what covers what.
 */
#include "ui/CommandIcons.h"

#include <array>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QRadialGradient>

// Every drawing works in a 16 x 16 space; the 32 x 32 rendering scales the painter.
// One-pixel lines sit on half-pixel coordinates so that they stay sharp at 16.

namespace {

using Drawing = void (*)(QPainter&);

// The width is in drawing units, so the default line is one pixel wide at 16 and two at 32.
QPen Outline(const QColor& color, qreal width = 1) {
    return QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// top and bottom are positions in the drawing, not relative to the shape being filled. Beyond them
// the end colours simply continue.
QLinearGradient Vertical(qreal top, qreal bottom, const QColor& from, const QColor& to) {
    QLinearGradient gradient(0, top, 0, bottom);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return gradient;
}

// A sheet with a folded top-right corner and lines of writing.
void Page(QPainter& p, const QRectF& r, int lines) {
    const qreal fold = 3;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(Outline(QColor(100, 100, 110)));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(205, 205, 215));
    p.drawPolygon(
        QPolygonF({QPointF(r.right() - fold, r.top()), QPointF(r.right() - fold, r.top() + fold),
                   QPointF(r.right(), r.top() + fold)}));
    p.setPen(QPen(QColor(60, 90, 175), 1));
    // Lines are 2 units apart and start 4 below the top edge, so a page whose top is at 0.5 gets
    // them at 4.5, 6.5, 8.5 and so on, still on half pixels. The caller must keep the count small
    // enough for the page's height.
    for (int i = 0; i < lines; ++i) {
        const qreal y = r.top() + 4 + 2 * i;
        // Every third line stops just past the middle, like the end of a paragraph. On the page of
        // WrittenPage that is x = 8 instead of 10.5.
        const qreal end = i % 3 == 2 ? r.center().x() + 1 : r.right() - 2;
        p.drawLine(QPointF(r.left() + 2, y), QPointF(end, y));
    }
}

// A closed folder with its tab, top-left at `at`, 11 x 8.
void SmallFolder(QPainter& p, QPointF at, const QColor& face) {
    // Edge and tab are shades of the face colour, so a caller picks only one colour. The face
    // starts at 1.5 and is painted after the tab, hiding the tab's lower edge at 2.
    p.setPen(Outline(face.darker(190)));
    p.setBrush(face.darker(115));
    p.drawRect(QRectF(at + QPointF(0, 0), QSizeF(4, 2)));
    p.setBrush(face);
    p.drawRect(QRectF(at + QPointF(0, 1.5), QSizeF(10, 6.5)));
}

void Monitor(QPainter& p) {
    p.setPen(Outline(QColor(60, 60, 70)));
    p.setBrush(Vertical(1, 12, QColor(215, 215, 222), QColor(160, 160, 170)));
    p.drawRoundedRect(QRectF(0.5, 1.5, 15, 10), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(Vertical(3, 10, QColor(110, 180, 250), QColor(25, 75, 175)));
    p.drawRect(QRectF(2, 3, 12, 7));
    // Still without a pen from the screen, so the neck has no outline. It reaches down to 14, and
    // the foot, painted later from 13.5, covers its end.
    p.setBrush(QColor(110, 110, 120));
    p.drawRect(QRectF(6.5, 11.5, 3, 2.5)); // neck
    p.setPen(Outline(QColor(60, 60, 70)));
    p.setBrush(QColor(175, 175, 185));
    p.drawRoundedRect(QRectF(3.5, 13.5, 9, 2), 1, 1); // foot
}

// A shaded red disc filling the icon: the power button and the cross in a circle.
void RedDisc(QPainter& p, QColor light, QColor dark) {
    // The gradient's centre lies up and left of the disc's centre at (8, 8), which makes the disc
    // look lit from that side. With its outline the disc reaches 7.7 units from the centre and so
    // stays inside the icon.
    QRadialGradient red(QPointF(6, 5), 10);
    red.setColorAt(0, light);
    red.setColorAt(1, dark);
    p.setPen(Outline(QColor(115, 10, 10)));
    p.setBrush(red);
    p.drawEllipse(QPointF(8, 8), 7.2, 7.2);
}

void PowerButton(QPainter& p) {
    RedDisc(p, QColor(255, 130, 120), QColor(185, 15, 15));
    p.setPen(Outline(Qt::white, 1.7));
    p.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, anticlockwise from three o'clock. Starting at 125
    // and sweeping 290 ends at 415, which is 55, so the gap runs from 55 to 125 degrees, centred
    // on the top where the upright bar passes through.
    p.drawArc(QRectF(4.2, 4.6, 7.6, 7.6), 125 * 16, 290 * 16); // open at the top
    p.drawLine(QPointF(8, 3), QPointF(8, 8));
}

void OpenFolder(QPainter& p) {
    const QColor edge(140, 100, 20);
    p.setPen(Outline(edge));
    p.setBrush(QColor(215, 165, 50));
    QPainterPath back;
    back.moveTo(0.5, 14.5);
    back.lineTo(0.5, 3.5);
    back.lineTo(4.5, 3.5);
    back.lineTo(5.5, 4.5);
    back.lineTo(12.5, 4.5);
    back.lineTo(12.5, 14.5);
    back.closeSubpath();
    p.drawPath(back);
    // papers standing in the folder, one tilted behind the other
    p.setPen(Outline(QColor(120, 120, 130)));
    p.setBrush(QColor(235, 235, 240));
    p.save();
    // Moving the origin before turning makes the sheet tilt about a point within itself rather
    // than about the icon's corner. The restore lets the front sheet be drawn upright.
    p.translate(7, 6);
    p.rotate(12);
    p.drawRect(QRectF(-3.5, -5, 7, 8));
    p.restore();
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 1.5, 7, 9));
    p.setPen(QPen(QColor(60, 90, 175), 1));
    p.drawLine(QPointF(4, 4), QPointF(8, 4));
    p.drawLine(QPointF(4, 6), QPointF(8, 6));
    // the front flap, opened outwards
    p.setPen(Outline(edge));
    p.setBrush(Vertical(7, 15, QColor(255, 225, 120), QColor(235, 185, 60)));
    // The flap shares its bottom corners with the folder's back, at x = 0.5 and 12.5, while its
    // top edge is shifted 3 units right so that it seems to lean out. Painted last, it hides the
    // papers below 7.5.
    p.drawPolygon(QPolygonF(
        {QPointF(0.5, 14.5), QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(12.5, 14.5)}));
}

// The paper going in ends at 6.5, below the body's top edge at 5.5, so the body has to be painted
// over it. The printed sheet must follow the body, since it starts at 10.5, within it.
void Printer(QPainter& p) {
    p.setPen(Outline(QColor(120, 120, 130)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 0.5, 9, 6)); // paper going in
    p.setPen(Outline(QColor(55, 55, 65)));
    p.setBrush(Vertical(5, 12, QColor(200, 200, 208), QColor(120, 120, 130)));
    p.drawRoundedRect(QRectF(0.5, 5.5, 15, 7), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 200, 60));
    p.drawEllipse(QPointF(13, 7.7), 1, 1); // power lamp
    p.setPen(Outline(QColor(120, 120, 130)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 10.5, 9, 5)); // printed sheet coming out
    p.setPen(QPen(QColor(60, 90, 175), 1));
    p.drawLine(QPointF(5, 12.5), QPointF(11, 12.5));
    p.drawLine(QPointF(5, 14.5), QPointF(9, 14.5));
}

void FramedPicture(QPainter& p) {
    QLinearGradient wood(0, 0, 16, 16);
    wood.setColorAt(0, QColor(205, 145, 70));
    wood.setColorAt(1, QColor(120, 70, 25));
    p.setPen(Outline(QColor(85, 45, 10)));
    p.setBrush(wood);
    p.drawRect(QRectF(0.5, 1.5, 15, 13));
    p.setBrush(Vertical(4, 12, QColor(120, 190, 250), QColor(200, 230, 255)));
    p.drawRect(QRectF(3.5, 4.5, 9, 7));
    // The hills extend beyond the picture, down to y = 12 and across to x = 14. The clip cuts them
    // off half a unit inside the pane's edge, so they do not paint over the inner half of its
    // outline.
    p.setClipRect(QRectF(4, 5, 8, 6));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 205, 30));
    p.drawEllipse(QPointF(10, 6.8), 1.4, 1.4); // sun
    p.setBrush(QColor(50, 145, 55));
    p.drawPolygon(QPolygonF({QPointF(3, 12), QPointF(6.5, 7.2), QPointF(9, 10), QPointF(10.5, 8.5),
                             QPointF(14, 12)})); // hills
    p.setClipping(false);
}

// A magnifying glass whose lens holds a plus or a minus.
void Magnifier(QPainter& p, bool plus) {
    // The handle goes first because its round end reaches back under the lens, which then covers
    // it.
    p.setPen(QPen(QColor(95, 60, 25), 2.8, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(11, 11), QPointF(14.4, 14.4));
    QRadialGradient glass(QPointF(5, 5), 7);
    glass.setColorAt(0, Qt::white);
    glass.setColorAt(1, QColor(185, 215, 245));
    p.setPen(Outline(QColor(55, 55, 65), 1.4));
    p.setBrush(glass);
    p.drawEllipse(QPointF(6.5, 6.5), 5.6, 5.6);
    p.setPen(QPen(QColor(20, 70, 170), 1.9, Qt::SolidLine, Qt::FlatCap));
    // Both signs share this bar; the plus only adds the upright one. Flat caps keep both at
    // exactly 5.6 units, centred on the lens at 6.5.
    p.drawLine(QPointF(3.7, 6.5), QPointF(9.3, 6.5));
    if (plus) {
        p.drawLine(QPointF(6.5, 3.7), QPointF(6.5, 9.3));
    }
}

void ZoomIn(QPainter& p) {
    Magnifier(p, true);
}
void ZoomOut(QPainter& p) {
    Magnifier(p, false);
}

void SlashedCircle(QPainter& p) {
    p.setPen(QPen(QColor(205, 20, 20), 2.2));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 8), 6.4, 6.4);
    // Each end is about 6.2 units from the centre, within the ring's stroke, which spans 5.3 to
    // 7.5. The slash therefore joins the ring without sticking out.
    p.drawLine(QPointF(3.6, 3.6), QPointF(12.4, 12.4));
}

void RedCross(QPainter& p) {
    QPainterPath cross;
    cross.moveTo(3, 3);
    cross.lineTo(13, 13);
    cross.moveTo(13, 3);
    cross.lineTo(3, 13);
    p.setBrush(Qt::NoBrush);
    // The same path is stroked twice, dark at 4.4 and then red at 2.8, which leaves a dark rim of
    // 0.8 units on each side.
    p.setPen(QPen(QColor(120, 0, 0), 4.4, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
    p.setPen(QPen(QColor(230, 35, 35), 2.8, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cross);
}

void WrittenPage(QPainter& p) {
    Page(p, QRectF(1.5, 0.5, 11, 15), 5);
    // the pencil that wrote it
    p.save();
    // The pencil is drawn upright around its own origin, with the point at (0, 5), and then turned
    // 35 degrees clockwise. That puts the point at about (10.3, 14.1), near the foot of the page.
    p.translate(13.2, 10);
    p.rotate(35);
    p.setPen(Outline(QColor(90, 60, 10), 0.8));
    p.setBrush(QColor(250, 195, 40));
    p.drawRect(QRectF(-1.2, -6, 2.4, 8));
    p.setBrush(QColor(240, 215, 170));
    p.drawPolygon(QPolygonF({QPointF(-1.2, 2), QPointF(1.2, 2), QPointF(0, 5)}));
    p.setBrush(QColor(230, 120, 130));
    p.drawRect(QRectF(-1.2, -7.5, 2.4, 1.5)); // rubber
    p.restore();
}

void StackedFolders(QPainter& p) {
    // The rearmost folder comes first; each next one sits 2.5 units left and 3 down in a lighter
    // colour, and covers part of the one behind.
    SmallFolder(p, QPointF(5.5, 0.5), QColor(200, 160, 60));
    SmallFolder(p, QPointF(3, 3.5), QColor(230, 185, 70));
    SmallFolder(p, QPointF(0.5, 6.5), QColor(255, 215, 100));
}

void Key(QPainter& p, const QColor& metal, qreal angle) {
    p.save();
    // The centre of the key's ring is the pivot, so keys at different angles share one ring
    // position. An angle of 0 points the shaft right, and larger angles turn it clockwise.
    p.translate(4, 4);
    p.rotate(angle);
    QPainterPath shape;
    shape.setFillRule(Qt::WindingFill); // overlapping parts are one piece of metal
    shape.addEllipse(QPointF(0, 0), 2.8, 2.8);
    shape.addRect(QRectF(2, -0.9, 9.6, 1.8));
    shape.addRect(QRectF(7.6, 0.5, 1.4, 2.2));
    shape.addRect(QRectF(10, 0.5, 1.4, 1.8));
    p.setPen(Outline(metal.darker(170), 0.9));
    p.setBrush(metal);
    // simplified() merges ring, shaft and bits into one contour; otherwise the pen would also
    // trace the edges where they overlap.
    p.drawPath(shape.simplified());
    p.setBrush(Qt::white);
    // The hole is a white spot painted on the metal, not a real opening, so it stays white on any
    // background.
    p.drawEllipse(QPointF(-0.4, 0), 1, 1);
    p.restore();
}

void Keys(QPainter& p) {
    // The two angles lie 23 degrees either side of the diagonal. The second key's ring falls
    // exactly on the first one's and covers it, so both seem to hang from one ring.
    Key(p, QColor(195, 200, 210), 68);
    Key(p, QColor(235, 185, 40), 22);
}

void GreenArrow(QPainter& p) {
    p.setPen(Outline(QColor(20, 100, 20)));
    p.setBrush(Vertical(1, 15, QColor(130, 225, 110), QColor(30, 150, 40)));
    // The arrow is symmetrical about y = 8, with the shaft from 5.5 to 10.5 and the head from 1.5
    // to 14.5.
    p.drawPolygon(QPolygonF({QPointF(0.5, 5.5), QPointF(8, 5.5), QPointF(8, 1.5), QPointF(15, 8),
                             QPointF(8, 14.5), QPointF(8, 10.5), QPointF(0.5, 10.5)}));
}

void GreenPlus(QPainter& p) {
    QPainterPath plus;
    plus.setFillRule(Qt::WindingFill);
    plus.addRect(QRectF(5.5, 1.5, 5, 13));
    plus.addRect(QRectF(1.5, 5.5, 13, 5));
    p.setPen(Outline(QColor(20, 100, 20)));
    p.setBrush(Vertical(1, 15, QColor(130, 225, 110), QColor(30, 150, 40)));
    // Both bars are centred on (8, 8). Merging them leaves a single outline without lines across
    // the middle.
    p.drawPath(plus.simplified());
}

void Camera(QPainter& p) {
    p.setPen(Outline(QColor(30, 30, 35)));
    p.setBrush(QColor(70, 70, 80));
    // The hump reaches down to 5, half a unit into the body, which is painted over its lower edge.
    p.drawRect(QRectF(4.5, 2.5, 5, 2.5)); // viewfinder hump
    p.setBrush(Vertical(4, 15, QColor(110, 110, 122), QColor(40, 40, 48)));
    p.drawRoundedRect(QRectF(0.5, 4.5, 15, 10), 1.5, 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(245, 245, 220));
    p.drawRect(QRectF(11.5, 6, 2.5, 1.5)); // flash
    p.setPen(Outline(QColor(20, 20, 25)));
    p.setBrush(QColor(200, 200, 210));
    p.drawEllipse(QPointF(7.5, 9.7), 3.9, 3.9);
    // The gradient is centred on the spot where the glint is painted, so the glass is brightest
    // around it.
    QRadialGradient glass(QPointF(6.6, 8.8), 3);
    glass.setColorAt(0, QColor(130, 180, 255));
    glass.setColorAt(1, QColor(10, 30, 90));
    p.setBrush(glass);
    p.drawEllipse(QPointF(7.5, 9.7), 2.5, 2.5);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(6.6, 8.8), 0.7, 0.7); // glint
}

void Globe(QPainter& p) {
    const QPointF centre(8, 8);
    const qreal radius = 7.2;
    QRadialGradient sea(QPointF(5.5, 5), 11);
    sea.setColorAt(0, QColor(130, 200, 255));
    sea.setColorAt(1, QColor(15, 70, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(sea);
    p.drawEllipse(centre, radius, radius);
    QPainterPath ball;
    ball.addEllipse(centre, radius, radius);
    // Some corners of the land lie outside the ball, such as (14, 3), about 7.8 units from the
    // centre against a radius of 7.2. The clip trims them to the curve.
    p.setClipPath(ball);
    p.setBrush(QColor(60, 175, 60));
    p.drawPolygon(
        QPolygonF({QPointF(1, 4), QPointF(5, 2), QPointF(8, 3), QPointF(7, 6), QPointF(5, 7),
                   QPointF(6, 10), QPointF(4, 12), QPointF(2, 9)})); // the Americas
    p.drawPolygon(
        QPolygonF({QPointF(10, 2), QPointF(14, 3), QPointF(15, 7), QPointF(12, 8), QPointF(13, 12),
                   QPointF(10, 14), QPointF(9.5, 9), QPointF(9, 6)})); // Europe and Africa
    // The clip has to go before the rim is drawn, or the outer half of its stroke would be cut
    // away. Painted last, the rim also covers the ends of the land and the grid lines.
    p.setClipping(false);
    p.setBrush(Qt::NoBrush);
    // The partly transparent white lets sea and land show through the grid lines.
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.7));
    p.drawEllipse(centre, 3.2, radius);            // meridian
    p.drawLine(QPointF(0.8, 8), QPointF(15.2, 8)); // equator
    p.setPen(Outline(QColor(10, 45, 120)));
    p.drawEllipse(centre, radius, radius);
}

void InformationBalloon(QPainter& p) {
    QPainterPath balloon;
    balloon.addRoundedRect(QRectF(0.5, 0.5, 15, 11), 3.5, 3.5);
    QPainterPath tail;
    // The tail starts at y = 10, inside the balloon, whose lower edge is at 11.5. This overlap
    // lets united() join them into one shape with no line between.
    tail.moveTo(3.5, 10);
    tail.lineTo(2.5, 15.5);
    tail.lineTo(8, 10);
    tail.closeSubpath();
    p.setPen(Outline(QColor(15, 55, 140)));
    p.setBrush(Vertical(0, 15, QColor(100, 165, 245), QColor(25, 85, 200)));
    p.drawPath(balloon.united(tail));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(8, 3.3), 1.2, 1.2);
    p.drawRect(QRectF(7, 5, 2, 5));     // stem of the "i"
    p.drawRect(QRectF(6.3, 5, 1.5, 1)); // its serifs
    p.drawRect(QRectF(6.3, 9, 3.4, 1));
}

void FloppyDisk(QPainter& p) {
    p.setPen(Outline(QColor(15, 25, 70)));
    p.setBrush(Vertical(0, 16, QColor(70, 95, 185), QColor(25, 45, 125)));
    // The missing top-right corner is a diagonal from (13, 0.5) to (15.5, 3). Shutter and label
    // are painted on top and share the disk's top and bottom edges.
    p.drawPolygon(QPolygonF({QPointF(0.5, 0.5), QPointF(13, 0.5), QPointF(15.5, 3),
                             QPointF(15.5, 15.5), QPointF(0.5, 15.5)}));
    p.setPen(Outline(QColor(90, 90, 100)));
    p.setBrush(Vertical(0, 6, QColor(235, 235, 240), QColor(170, 170, 180)));
    p.drawRect(QRectF(3.5, 0.5, 8, 5)); // metal shutter
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(25, 35, 80));
    p.drawRect(QRectF(8.5, 1.5, 2, 3)); // its window
    p.setPen(Outline(QColor(150, 150, 160)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 8.5, 11, 7)); // label
    p.setPen(QPen(QColor(210, 40, 40), 1));
    p.drawLine(QPointF(4, 10.5), QPointF(12, 10.5));
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.drawLine(QPointF(4, 12.5), QPointF(12, 12.5));
}

void RedCrossInCircle(QPainter& p) {
    RedDisc(p, QColor(255, 120, 110), QColor(190, 15, 15));
    p.setPen(QPen(Qt::white, 2.2, Qt::SolidLine, Qt::RoundCap));
    // The strokes reach 2.8 units each way from the centre, about 5.1 along the diagonal with
    // their round caps, so they stay well inside the disc.
    p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
    p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
}

void Padlock(QPainter& p) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(70, 70, 80), 2.6, Qt::SolidLine, Qt::FlatCap));
    QPainterPath shackle;
    shackle.moveTo(4.5, 8);
    // Angles count anticlockwise, so the negative sweep from 180 runs from the left leg over the
    // top to the right one. arcTo itself adds the straight line from (4.5, 8) up to the arc's
    // start.
    shackle.arcTo(QRectF(4.5, 1.3, 7, 7), 180, -180);
    shackle.lineTo(11.5, 8);
    p.drawPath(shackle);
    // A thin light stroke over the wide dark one makes the shackle look like a rounded bar. Its
    // flat ends at y = 8 disappear under the body, which starts at 7.5.
    p.setPen(QPen(QColor(185, 185, 195), 1, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(shackle);
    p.setPen(Outline(QColor(110, 75, 5)));
    p.setBrush(Vertical(7, 16, QColor(255, 215, 80), QColor(200, 140, 20)));
    p.drawRoundedRect(QRectF(2.5, 7.5, 11, 8), 1.2, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(50, 35, 5));
    p.drawEllipse(QPointF(8, 10.6), 1.3, 1.3);
    p.drawRect(QRectF(7.4, 11, 1.2, 2.8)); // keyhole
}

void TwoPages(QPainter& p) {
    Page(p, QRectF(0.5, 0.5, 9.5, 11), 3);
    // Painted second, so this page hides the overlapping corner of the first.
    Page(p, QRectF(5.5, 4.5, 10, 11), 3);
}

// One half of the scissors: blade up, handle ring down, turned about the pivot.
void ScissorHalf(QPainter& p, qreal angle, const QColor& ring) {
    p.save();
    // The pivot becomes the origin, so blade and handle turn about it together. At 25 degrees the
    // blade's tip lands near (11.2, 0.4) and the ring's centre near (5.6, 12.4), on opposite sides
    // as in real scissors.
    p.translate(8, 7.3);
    p.rotate(angle);
    p.setPen(QPen(ring, 1.7));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0, 0.5), QPointF(0, 3.5));
    p.drawEllipse(QPointF(0, 5.6), 2.1, 2.1);
    p.setPen(Outline(QColor(60, 60, 70), 0.8));
    // The gradient is set in the turned coordinates, so the shading runs along the blade at either
    // angle.
    p.setBrush(Vertical(-8, 2, QColor(235, 235, 242), QColor(140, 140, 152)));
    p.drawPolygon(QPolygonF({QPointF(0, -7.6), QPointF(1.4, -1.5), QPointF(1, 1.2),
                             QPointF(-1, 1.2), QPointF(-1.2, -1.5)}));
    p.restore();
}

void Scissors(QPainter& p) {
    ScissorHalf(p, 25, QColor(200, 30, 30));
    ScissorHalf(p, -25, QColor(200, 30, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 60, 70));
    p.drawEllipse(QPointF(8, 7.3), 0.9, 0.9); // the rivet
}

void Clipboard(QPainter& p) {
    p.setPen(Outline(QColor(90, 55, 20)));
    p.setBrush(Vertical(1, 16, QColor(200, 140, 75), QColor(145, 90, 40)));
    p.drawRoundedRect(QRectF(1.5, 2, 13, 13.5), 1.5, 1.5);
    p.setPen(Outline(QColor(140, 140, 150)));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 9, 9.5));
    p.setPen(QPen(QColor(60, 90, 175), 1));
    for (qreal y : {7.5, 9.5, 11.5}) {
        // The last line, at 11.5, stops at 8.5 while the two above it run to 11.
        p.drawLine(QPointF(5, y), QPointF(y > 11 ? 8.5 : 11, y));
    }
    p.setPen(Outline(QColor(70, 70, 80)));
    p.setBrush(Vertical(0, 4, QColor(235, 235, 240), QColor(150, 150, 160)));
    p.drawRoundedRect(QRectF(5, 0.5, 6, 4), 1, 1); // the clip
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 70, 80));
    p.drawRect(QRectF(7, 1.5, 2, 1));
}

// The position is the icon number that callers pass, so entries must not be moved or removed:
// StackedFolders is 16 and Clipboard 30. A null entry keeps its number without a picture; a new
// drawing takes such a place or goes at the end, with the array size raised.
constexpr std::array<Drawing, 31> kDrawings = {
    Monitor,    nullptr,          PowerButton,   nullptr,     nullptr,        OpenFolder,
    Printer,    nullptr,          FramedPicture, nullptr,     ZoomIn,         nullptr,
    ZoomOut,    SlashedCircle,    RedCross,      WrittenPage, StackedFolders, Keys,
    nullptr,    GreenArrow,       GreenPlus,     Camera,      Globe,          InformationBalloon,
    FloppyDisk, RedCrossInCircle, Padlock,       TwoPages,    Scissors,       nullptr,
    Clipboard};

QPixmap Render(Drawing draw, int size) {
    QPixmap pixmap(size, size);
    // A new pixmap's contents are undefined, so it must be cleared before the shapes are painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At 32 the factor is 2: a line of width 1 centred on 0.5 fills pixel 0 at size 16 and pixels
    // 0 and 1 here, so it is sharp at both sizes.
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    return pixmap;
}

} // namespace

QIcon CommandIcon(int index) {
    // Built on the first call rather than at program start, because pixmaps need the application
    // object to exist. Later calls reuse the same set.
    static const std::array<QIcon, kDrawings.size()> icons = [] {
        std::array<QIcon, kDrawings.size()> built;
        for (size_t i = 0; i < kDrawings.size(); ++i) {
            if (kDrawings[i]) {
                built[i].addPixmap(Render(kDrawings[i], 16));
                built[i].addPixmap(Render(kDrawings[i], 32));
            }
        }
        return built;
    }();
    // Any number outside the table, such as -1 or 31, gives an empty icon, as does a null entry.
    // The sign is tested before the cast, which would turn a negative number into a huge one.
    return index >= 0 && size_t(index) < icons.size() ? icons[size_t(index)] : QIcon();
}
