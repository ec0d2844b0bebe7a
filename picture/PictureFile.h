#pragma once

#include <QByteArray>
#include <QString>

#include "picture/Picture.h"

// A picture file's bytes as the catalogue can keep them: a JPEG or a BMP that
// decodes, told by its contents, so that a ".jpeg" file or a misnamed one is
// stored under the extension the viewer decodes it by.
struct StorablePicture {
    QString ext; // ".jpg" or ".bmp"
    Picture picture;
};

// Throws PictureError naming fileName when the bytes are neither, or do not decode.
StorablePicture CheckPictureFile(const QByteArray& bytes, const QString& fileName);
