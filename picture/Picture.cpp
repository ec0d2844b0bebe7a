/*
 * Holds a picture behind a state that its copies share, and gives out the pixels whole, reduced or
 * by area. A BMP or in-memory image has its pixels from the start; a JPEG keeps its bytes and
 * leaves the full-size decode to StagedJpeg. JPEG pixels are decoded in the file's own
 * orientation, so sizes, areas and pixels are turned on the way in or out. The const methods fill
 * caches in the shared state without a lock, which ties all copies to one thread.
 */
#include "picture/Picture.h"

#include <QPainter>
#include <QPromise>

#include "picture/BmpCodec.h"
#include "picture/ExifOrientation.h"
#include "picture/JpegCodec.h"
#include "picture/PixelLimits.h"
#include "picture/StagedJpeg.h"
#include "picture/Zoom.h"

// Either jpeg is set or image holds the pixels, never both; the methods tell the two kinds apart
// by testing jpeg.
struct Picture::State {
    QByteArray bytes;
    // The upright size: a JPEG stored as 4000 × 3000 with Exif orientation 6 has 3000 × 4000 here.
    QSize size;
    QImage image;                     // a BMP's or an image's pixels
    std::unique_ptr<StagedJpeg> jpeg; // a JPEG's pixels, decoded when first wanted
    // A JPEG's Exif orientation: its pixels are decoded as stored (storedSize)
    // and turned upright on the way out; upright is the whole, once asked for.
    int orientation = 1;
    QSize storedSize;
    QImage upright;
    int reduction = 1; // of reducedImage, decoded smaller for a fitted view
    QImage reducedImage;
};

Picture Picture::FromStored(const QByteArray& bytes, const QString& ext) {
    const QString lower = ext.toLower();
    Picture picture;
    if (lower == QLatin1String(".jpg")) {
        picture.state_ = std::make_shared<State>();
        picture.state_->storedSize = ReadJpegSize(bytes);
        picture.state_->orientation = ReadExifOrientation(bytes);
        picture.state_->size =
            OrientedSize(picture.state_->storedSize, picture.state_->orientation);
        picture.state_->jpeg = std::make_unique<StagedJpeg>(bytes);
    } else if (lower == QLatin1String(".bmp")) {
        picture.state_ = std::make_shared<State>();
        picture.state_->image = DecodeBmp(bytes);
        picture.state_->size = picture.state_->image.size();
    } else {
        return picture;
    }
    picture.state_->bytes = bytes;
    return picture;
}

Picture Picture::FromImage(QImage image) {
    Picture picture;
    if (!image.isNull()) {
        picture.state_ = std::make_shared<State>();
        picture.state_->size = image.size();
        picture.state_->image = std::move(image);
    }
    return picture;
}

QSize Picture::size() const {
    return state_ ? state_->size : QSize();
}

const QImage& Picture::pixels() const {
    static const QImage none;
    if (!state_) {
        return none;
    }
    if (!state_->jpeg) {
        return state_->image;
    }
    if (state_->orientation == 1) {
        return state_->jpeg->whole();
    }
    // Null means not built yet. When turning fails it stays null, so the next call tries again
    // instead of returning an empty image.
    if (state_->upright.isNull()) {
        const QImage& stored = state_->jpeg->whole();
        state_->upright = Oriented(stored, state_->orientation);
        if (state_->upright.isNull()) {
            throw PictureError(OutOfMemoryText(QStringLiteral("JPEG 图片"), state_->size.width(),
                                               state_->size.height()));
        }
    }
    return state_->upright;
}

QImage Picture::reduced(QSize target) const {
    if (!state_ || !state_->jpeg) {
        return pixels();
    }
    // The reduction is worked out on the stored picture, so the upright target is first turned to
    // the stored axes.
    const int d = DctReduction(state_->storedSize, OrientedSize(target, state_->orientation));
    if (d == 1) {
        return pixels();
    }
    // Only the latest reduction is kept. Its number is set after the decode, so a decode that
    // throws leaves the earlier image and number matching.
    if (state_->reduction != d) {
        state_->reducedImage = Oriented(DecodeJpeg(state_->bytes, d), state_->orientation);
        state_->reduction = d;
    }
    return state_->reducedImage;
}

void Picture::draw(QPainter& painter, const QRect& area) const {
    const QRect r = area & QRect(QPoint(0, 0), size());
    if (r.isEmpty()) {
        return;
    }
    if (!state_->jpeg) {
        painter.drawImage(r.topLeft(), state_->image, r);
        return;
    }
    if (state_->orientation == 1) {
        // QRect::bottom() is the last row inside, hence the + 1 for an end past it: rows 10 to 19
        // give need(10, 20).
        state_->jpeg->need(r.top(), r.bottom() + 1);
        painter.drawImage(r.topLeft(), state_->jpeg->part(r));
        return;
    }
    if (!state_->upright.isNull()) {
        painter.drawImage(r.topLeft(), state_->upright, r);
        return;
    }
    // Only the stored rows that turn into the area are decoded for it.
    const QRect stored = StoredRect(r, state_->storedSize, state_->orientation);
    state_->jpeg->need(stored.top(), stored.bottom() + 1);
    painter.drawImage(r.topLeft(), Oriented(state_->jpeg->part(stored), state_->orientation));
}

QFuture<void> Picture::decoded() const {
    if (state_ && state_->jpeg) {
        return state_->jpeg->finished();
    }
    // A default-constructed QFuture counts as cancelled; starting and finishing a promise gives
    // one that completed normally.
    QPromise<void> ready;
    ready.start();
    ready.finish();
    return ready.future();
}

QString Picture::unreportedFailure() const {
    return state_ && state_->jpeg ? state_->jpeg->unreportedFailure() : QString();
}

bool Picture::failed() const {
    return state_ && state_->jpeg && state_->jpeg->failed();
}

bool Picture::isJpeg() const {
    return state_ && state_->jpeg;
}

QByteArray Picture::storedBytes() const {
    return state_ ? state_->bytes : QByteArray();
}
