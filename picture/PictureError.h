#pragma once

#include <QString>
#include <stdexcept>

// A picture that cannot be read, decoded, encoded or rendered. The text says
// what failed, in words for the user.
class PictureError : public std::runtime_error {
public:
    explicit PictureError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};
