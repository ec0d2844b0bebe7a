#pragma once

#include "picture/Picture.h"

#include <QFutureWatcher>
#include <QWidget>

// One view of the picture pane: draws its picture unscaled at the top left,
// one picture pixel on one pixel of the screen (its size in the pane's
// coordinates is the picture's divided by the screen's pixel ratio).
// A JPEG's pixels are decoded when it is first drawn, the exposed rows first
// and the rest in the background; a part not decoded yet is waited for, never
// drawn half-done. Emptied, it keeps its size.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent);

    // Shows the picture and takes its size.
    void setPicture(const Picture& picture);
    // The size the picture is drawn at, in pixels of the screen.
    QSize drawnSize() const { return drawnSize_; }
    // Places the view at topLeft (the pane's coordinates), drawing its
    // picture size pixels of the screen large.
    void setDrawnGeometry(QPoint topLeft, QSize size);
    // The pane's extent of size pixels of the screen, rounded up.
    QSize logicalSize(QSize size) const;
    void clear();
    const Picture& picture() const { return picture_; }
    // Fitted, the picture is drawn scaled to the view's size, from a smaller
    // decode where that is enough; otherwise unscaled, and the view takes the
    // picture's size again.
    void setFitted(bool fitted);
    bool fitted() const { return fitted_; }

signals:
    void doubleClicked();
    // The pixels could not be decoded; reported once per picture, also when
    // the decode failed in the background after the first paint.
    void drawFailed(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void decodeEnded();
    void tellFailure();

    Picture picture_;
    bool failed_ = false;
    bool fitted_ = false;
    QSize drawnSize_{105, 105};
    QImage fittedRendering_; // the picture at the view's size, while fitted
    QFutureWatcher<void> decoding_;
};
