#pragma once

#include "platform/Wallpaper.h"

#include <memory>

class QDBusConnection;

// The backends behind SessionWallpaper, one per desktop. Each is usable on
// its own, so that tests can point one at a bus or settings store of their own.

// GSettings through GIO, for the GNOME family (GNOME, Ubuntu, Budgie, Unity),
// Cinnamon and MATE: the family's background schema, checked to be installed.
std::unique_ptr<DesktopWallpaper> MakeGSettingsWallpaper(DesktopFamily family);

// Plasma: one evaluateScript call to org.kde.plasmashell on the given bus.
std::unique_ptr<DesktopWallpaper> MakePlasmaWallpaper(const QDBusConnection& bus);

// XFCE: the xfce4-desktop channel of the xfconf service on the given bus.
std::unique_ptr<DesktopWallpaper> MakeXfceWallpaper(const QDBusConnection& bus);

#ifdef Q_OS_WIN
// The current user's "Control Panel\Desktop" values and SystemParametersInfo.
std::unique_ptr<DesktopWallpaper> MakeWindowsWallpaper();
#endif

// A desktop that offers programs no way to set the wallpaper: Apply throws
// WallpaperError naming it.
std::unique_ptr<DesktopWallpaper> MakeNoWallpaper(const QString& desktopName);
