#pragma once

#include <QString>

class PictureView;

// The wallpaper file beside the program: one file that every wallpaper
// command overwrites, left behind for the desktop to keep showing.
QString WallpaperFilePath();
// For tests: the directory the file is written to instead of the program's.
void SetWallpaperDirectory(const QString& directory);

// Writes the view's picture, at its own pixel size, as a BMP file at
// WallpaperFilePath and returns that path. The file is replaced whole, so a
// failed write leaves the previous one. Throws FileError naming the path, or
// PictureError when the picture's pixels do not decode.
QString WriteWallpaperBitmap(const PictureView& view);

// Points this session's desktop at the file; style and tile are the Windows
// desktop's numbers (style 0/0/2, tile 0/1/0 for centre, tile, stretch).
// Throws WallpaperError naming the setting that failed.
void ApplyWallpaper(const QString& path, qint32 style, qint32 tile);
