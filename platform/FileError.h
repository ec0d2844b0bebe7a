#pragma once

#include <QString>
#include <stdexcept>

// A file or directory the program could not read or enter. The text names the
// path and the reason, in words for the user.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};
