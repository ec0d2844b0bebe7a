#include "ui/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {}

void PictureView::setPicture(const Picture& picture) {
    picture_ = picture;
    failed_ = false;
    if (!picture_.isNull())
        resize(picture_.size());
    update();
}

void PictureView::clear() {
    picture_ = Picture();
    failed_ = false;
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (picture_.isNull() || failed_)
        return;
    try {
        const QImage& pixels = picture_.pixels();
        // Only the exposed part: a large picture in a small pane costs little to draw.
        const QRect area = event->rect() & pixels.rect();
        QPainter(this).drawImage(area.topLeft(), pixels, area);
    } catch (const std::exception& e) {
        failed_ = true;
        emit drawFailed(QString::fromUtf8(e.what()));
    }
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
