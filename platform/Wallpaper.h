#pragma once

#include <functional>
#include <memory>
#include <QString>
#include <QStringList>
#include <stdexcept>

// How the desktop lays the wallpaper picture out.
enum class WallpaperMode { Centre, Tile, Stretch };

// The Windows desktop's numbers for a mode: "WallPaperStyle" 0/0/2 and
// "TileWallPaper" 0/1/0 for centre, tile and stretch; and back.
qint32 WallpaperStyleNumber(WallpaperMode mode);
qint32 WallpaperTileNumber(WallpaperMode mode);
WallpaperMode WallpaperModeOf(qint32 style, qint32 tile);

// A desktop setting that could not be written, or a desktop that offers no way
// to set the wallpaper. The text names the setting (or the desktop) and why.
class WallpaperError : public std::runtime_error {
public:
    explicit WallpaperError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
    // The setting that failed, in words (with its name as its desktop names
    // it), and the reason.
    static WallpaperError SettingFailed(const QString& setting, const QString& reason);
};

// Why a desktop's settings service refused a call (its D-Bus error name and
// message), in words, with the service's own text after them.
QString SettingsServiceReason(const QString& service, const QString& errorName,
                              const QString& message);

// One desktop's way of showing a picture file as its wallpaper.
class DesktopWallpaper {
public:
    virtual ~DesktopWallpaper() = default;
    // Points the desktop at the file (an absolute path) in the mode. Settings
    // are written mode first, picture last; the first that fails throws
    // WallpaperError naming it, and those after it are left alone.
    virtual void Apply(const QString& path, WallpaperMode mode) = 0;
};

// The desktops this program knows how to talk to.
enum class DesktopFamily { Gnome, Cinnamon, Mate, Kde, Xfce, Windows, Other };

// The family of the session: the first entry of XDG_CURRENT_DESKTOP (a
// colon-separated list) that names a known desktop; otherwise the first of the
// session bus's services that belongs to one.
DesktopFamily ChooseDesktop(const QString& currentDesktop, const QStringList& busServices);

// The backend of this session's desktop. For a desktop with no way to set the
// wallpaper, a backend whose Apply throws WallpaperError naming the desktop.
std::unique_ptr<DesktopWallpaper> SessionWallpaper();

// For tests: SessionWallpaper returns what factory makes; an empty factory
// restores the session's own choice.
using WallpaperFactory = std::function<std::unique_ptr<DesktopWallpaper>()>;
void SetWallpaperFactory(WallpaperFactory factory);
