#pragma once

#include <memory>
#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

#include "picture/PictureError.h"

class QPainter;

// A picture as the viewer holds it. A stored JPEG keeps its file's bytes and
// its header's size; its pixels are decoded when they are first wanted and
// kept: by draw() the rows it draws first and the rest in the background
// (StagedJpeg.h), by pixels() all at once. Copies share one state, so no copy
// ever decodes again. A JPEG whose Exif block says the camera was turned is
// given upright by size(), pixels() and draw(); its stored bytes stay as they
// are. For use on one thread (the user-interface thread).
class Picture {
public:
    // A null picture: what a folder or an unknown extension shows.
    Picture() = default;

    // The stored bytes of a picture row under its extension, compared after
    // lower-casing. ".jpg": reads the header now (PictureError if it is not
    // valid), pixels later. ".bmp": decodes now (PictureError if not valid).
    // Any other extension is not a picture and gives a null Picture.
    static Picture FromStored(const QByteArray& bytes, const QString& ext);
    // A picture made in memory (clipboard, rendering); null for a null image.
    static Picture FromImage(QImage image);

    bool isNull() const { return !state_; }
    QSize size() const;
    // The whole picture's pixels, never a part: a decode still running is
    // finished first. An empty image for a null picture. A stored JPEG whose
    // data fails to decode throws PictureError, on this and every later call.
    const QImage& pixels() const;
    // The picture to be drawn at most target large: from a JPEG decoded
    // smaller through DCT scaling when that still covers target (kept for
    // the next call), else pixels(). Upright; throws as pixels() does.
    QImage reduced(QSize target) const;
    // Draws the picture's part inside area unscaled at the same place,
    // decoding those rows first, or waiting for them, when they are not yet.
    // Throws as pixels() does; a view then asks unreportedFailure() whether
    // the user has been told already.
    void draw(QPainter& painter, const QRect& area) const;
    // Finished once the pixels are decoded or have failed to; at once for a
    // picture that needs no decode.
    QFuture<void> decoded() const;
    // Why the pixels failed to decode, the first time it is asked, unless
    // pixels() has thrown it to a command already; empty otherwise.
    QString unreportedFailure() const;
    // Whether the pixels have failed to decode, told or not.
    bool failed() const;
    bool isJpeg() const;
    // The file's bytes as stored; empty for a picture made from an image.
    QByteArray storedBytes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
