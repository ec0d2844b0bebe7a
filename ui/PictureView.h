#pragma once

#include "picture/Picture.h"

#include <QWidget>

// One view of the picture pane: draws its picture unscaled at the top left,
// decoding a JPEG's pixels when it is first drawn. Emptied, it keeps its size.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(QWidget* parent);

    // Shows the picture and takes its size.
    void setPicture(const Picture& picture);
    void clear();
    const Picture& picture() const { return picture_; }

signals:
    void doubleClicked();
    // The pixels could not be decoded when drawn; reported once per picture.
    void drawFailed(const QString& reason);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Picture picture_;
    bool failed_ = false;
};
