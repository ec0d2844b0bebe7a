#pragma once

#include <QString>
#include <stdexcept>

// A failure of the catalogue file. The text names the file and what failed,
// in words for the user; it never carries the database password.
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The catalogue is open in another running copy of the program.
class CatalogueInUse : public StoreError {
public:
    using StoreError::StoreError;
};
