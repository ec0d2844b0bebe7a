#pragma once

#include <memory>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "picture/PictureError.h"

// A picture as the viewer holds it. A stored JPEG keeps its file's bytes and
// its header's size; its pixels are decoded on the first pixels() call and
// kept. Copies share one state, so no copy ever decodes again. For use on one
// thread (the user-interface thread).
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
    // The decoded pixels; an empty image for a null picture. A stored JPEG
    // whose data fails to decode throws PictureError, on this and every later call.
    const QImage& pixels() const;
    bool isJpeg() const;
    // The file's bytes as stored; empty for a picture made from an image.
    QByteArray storedBytes() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};
