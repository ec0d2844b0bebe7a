#include "picture/Picture.h"

#include <optional>

#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"

struct Picture::State {
    QByteArray bytes;
    bool jpeg = false;
    QSize size;
    QImage image;                   // for a JPEG, null until first decoded
    std::optional<QString> failure; // a JPEG decode that failed is not tried again
};

Picture Picture::FromStored(const QByteArray& bytes, const QString& ext) {
    const QString lower = ext.toLower();
    Picture picture;
    if (lower == QLatin1String(".jpg")) {
        picture.state_ = std::make_shared<State>();
        picture.state_->jpeg = true;
        picture.state_->size = ReadJpegSize(bytes);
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
    State& state = *state_;
    if (state.jpeg && state.image.isNull()) {
        if (state.failure) {
            throw PictureError(*state.failure);
        }
        try {
            state.image = DecodeJpeg(state.bytes);
        } catch (const PictureError& error) {
            state.failure = error.text();
            throw;
        }
    }
    return state.image;
}

bool Picture::isJpeg() const {
    return state_ && state_->jpeg;
}

QByteArray Picture::storedBytes() const {
    return state_ ? state_->bytes : QByteArray();
}
