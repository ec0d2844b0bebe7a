#include "ui/PictureView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QtMath>

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    connect(&decoding_, &QFutureWatcher<void>::finished, this, &PictureView::decodeEnded);
}

void PictureView::setPicture(const Picture& picture) {
    picture_ = picture;
    failed_ = false;
    fittedRendering_ = QImage();
    decoding_.setFuture(picture_.decoded());
    if (!picture_.isNull())
        setDrawnGeometry(pos(), picture_.size());
    update();
}

void PictureView::setDrawnGeometry(QPoint topLeft, QSize size) {
    drawnSize_ = size;
    setGeometry(QRect(topLeft, logicalSize(size)));
}

QSize PictureView::logicalSize(QSize size) const {
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1.0)
        return size;
    return QSize(qCeil(size.width() / ratio), qCeil(size.height() / ratio));
}

void PictureView::setFitted(bool fitted) {
    fitted_ = fitted;
    fittedRendering_ = QImage();
    if (!fitted && !picture_.isNull())
        setDrawnGeometry(QPoint(0, 0), picture_.size());
    update();
}

void PictureView::clear() {
    picture_ = Picture();
    failed_ = false;
    fittedRendering_ = QImage();
    decoding_.setFuture(QFuture<void>());
    update();
}

void PictureView::paintEvent(QPaintEvent* event) {
    if (picture_.isNull() || failed_)
        return;
    try {
        // Only the exposed part: a large picture in a small pane costs little
        // to draw, and is on screen before the rest of it is decoded.
        // Drawn in pixels of the screen, so that each picture pixel is one.
        QPainter painter(this);
        const qreal ratio = devicePixelRatioF();
        painter.scale(1 / ratio, 1 / ratio);
        if (fitted_ && drawnSize_ != picture_.size()) {
            if (fittedRendering_.size() != drawnSize_)
                fittedRendering_ =
                    picture_.reduced(drawnSize_)
                        .scaled(drawnSize_, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            painter.drawImage(0, 0, fittedRendering_);
            return;
        }
        const QRectF area(QPointF(event->rect().topLeft()) * ratio,
                          QSizeF(event->rect().size()) * ratio);
        picture_.draw(painter, area.toAlignedRect());
    } catch (const PictureError& e) {
        failed_ = true;
        if (fitted_)
            emit drawFailed(e.text()); // a decode of its own, told here only
        else
            tellFailure();
    } catch (const std::exception& e) {
        failed_ = true;
        emit drawFailed(QString::fromUtf8(e.what()));
    }
}

// A failure in the background, after the first rows were drawn: they go.
void PictureView::decodeEnded() {
    if (picture_.failed()) {
        failed_ = true;
        update();
        tellFailure();
    }
}

// Once per picture: a command that wanted the whole picture may have told it.
void PictureView::tellFailure() {
    const QString failure = picture_.unreportedFailure();
    if (!failure.isEmpty())
        emit drawFailed(failure);
}

void PictureView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}
