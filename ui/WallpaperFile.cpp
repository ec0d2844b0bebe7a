/*
 * Saves a view's picture as a BMP and points the desktop at it, in two separate steps.
 * WriteWallpaperBitmap returns the path that ApplyWallpaper takes, so it has to run first. Both
 * the path and the writing follow one directory setting, held for the whole process.
 */
#include "ui/WallpaperFile.h"

#include "picture/OverWhite.h"
#include "platform/FileError.h"
#include "platform/SystemError.h"
#include "platform/Wallpaper.h"
#include "ui/PictureView.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

namespace {

// Empty until SetWallpaperDirectory is called, and empty means the program's own directory.
QString& DirectoryOverride() {
    static QString directory;
    return directory;
}

} // namespace

QString WallpaperFilePath() {
    const QString directory = DirectoryOverride().isEmpty() ? QCoreApplication::applicationDirPath()
                                                            : DirectoryOverride();
    return QDir(directory).filePath(QStringLiteral("WallPaperByVrenq.bmp"));
}

void SetWallpaperDirectory(const QString& directory) {
    DirectoryOverride() = directory;
}

QString WriteWallpaperBitmap(const PictureView& view) {
    const QString path = WallpaperFilePath();
    // Done before the file is opened, so pixels that do not decode throw with nothing on disk
    // touched.
    const QImage bitmap = OverWhite(view.picture().pixels());
    const auto failed = [&](const QString& reason) {
        return FileError(
            QStringLiteral("无法写入墙纸文件“%1”：%2").arg(QDir::toNativeSeparators(path), reason));
    };
    const bool replacing = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw failed(FileErrorText(file));
    // The desktop reads it as the same user; a picture taken out of the
    // catalogue is nobody else's business. A file replaced keeps its mode.
    if (!replacing && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        file.cancelWriting();
        throw failed(FileErrorText(file));
    }
    QImageWriter writer(&file, "bmp");
    if (!writer.write(bitmap)) {
        file.cancelWriting();
        // A device error, such as a full disk, explains more than the writer's text, which serves
        // when the device reports none.
        throw failed(file.error() != QFileDevice::NoError ? FileErrorText(file)
                                                          : writer.errorString());
    }
    // Until this succeeds the bytes sit in a temporary file and the previous wallpaper file is
    // still whole.
    if (!file.commit())
        throw failed(FileErrorText(file));
    return path;
}

void ApplyWallpaper(const QString& path, qint32 style, qint32 tile) {
    SessionWallpaper()->Apply(path, WallpaperModeOf(style, tile));
}
