/*
 * Tells a JPEG or BMP by its first bytes, not by its name, then decodes it in full; a PictureError
 * is rethrown with the file's name added.
 */
#include "picture/PictureFile.h"

#include <QDir>

namespace {

// The view ends at the first zero byte, so magic must not contain one.
bool StartsWith(const QByteArray& bytes, const char* magic) {
    return bytes.startsWith(QByteArrayView(magic));
}

} // namespace

StorablePicture CheckPictureFile(const QByteArray& bytes, const QString& fileName) {
    const QString shownName = QDir::toNativeSeparators(fileName);
    StorablePicture result;
    if (StartsWith(bytes, "\xFF\xD8"))
        result.ext = QStringLiteral(".jpg");
    else if (StartsWith(bytes, "BM"))
        result.ext = QStringLiteral(".bmp");
    else
        throw PictureError(
            QStringLiteral("文件“%1”不是 JPEG 或 BMP 图片，图片没有更改").arg(shownName));
    try {
        result.picture = Picture::FromStored(bytes, result.ext);
        result.picture.pixels(); // a JPEG decodes in full here, not first at the paint
    } catch (const PictureError& error) {
        throw PictureError(
            QStringLiteral("图片文件“%1”无法显示，图片没有更改：%2").arg(shownName, error.text()));
    }
    return result;
}
