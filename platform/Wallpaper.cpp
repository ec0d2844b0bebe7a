/*
 * Picks the way to set the wallpaper in the running session and words its failures.
 * SessionWallpaper uses an installed factory first; otherwise, outside Windows, it maps
 * XDG_CURRENT_DESKTOP to a DesktopFamily and asks the session bus only if that gives nothing. The
 * family selects the GSettings, Plasma or Xfce implementation, or NoWallpaper, whose Apply throws.
 * The number functions at the top convert a mode to a style and tile pair and back.
 */
#include "platform/Wallpaper.h"

#include "platform/WallpaperBackends.h"

#ifndef Q_OS_WIN
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#endif

// Together with WallpaperTileNumber this gives the pairs Stretch (2, 0), Tile (0, 1) and Centre
// (0, 0), which WallpaperModeOf must be able to read back. A change to one of the three functions
// needs the same change in the others.
qint32 WallpaperStyleNumber(WallpaperMode mode) {
    return mode == WallpaperMode::Stretch ? 2 : 0;
}

qint32 WallpaperTileNumber(WallpaperMode mode) {
    return mode == WallpaperMode::Tile ? 1 : 0;
}

WallpaperMode WallpaperModeOf(qint32 style, qint32 tile) {
    // Tile is tested first and wins over the style: (2, 1) is Tile. Pairs without a mode of their
    // own, such as (6, 0), count as Centre.
    if (tile == 1)
        return WallpaperMode::Tile;
    return style == 2 ? WallpaperMode::Stretch : WallpaperMode::Centre;
}

WallpaperError WallpaperError::SettingFailed(const QString& setting, const QString& reason) {
    return WallpaperError(
        QStringLiteral("无法更改%1，墙纸没有更换。原因：%2").arg(setting, reason));
}

QString SettingsServiceReason(const QString& service, const QString& errorName,
                              const QString& message) {
    // Only the part after the last dot is compared: "org.freedesktop.DBus.Error.NoReply" gives
    // "NoReply".
    const QString name = errorName.section(QLatin1Char('.'), -1);
    // The prefix tells errors of D-Bus itself from those a service defines. Most branches require
    // it, since a service could use the same last word in another sense; refused permission is
    // recognised from either.
    const bool bus = errorName.startsWith(QLatin1String("org.freedesktop.DBus.Error."));
    QString words;
    if (bus && (name == QLatin1String("ServiceUnknown") || name == QLatin1String("NameHasNoOwner")))
        words = QStringLiteral("桌面的设置服务 %1 没有运行").arg(service);
    else if (bus && (name == QLatin1String("NoReply") || name == QLatin1String("Timeout") ||
                     name == QLatin1String("TimedOut")))
        words = QStringLiteral("桌面的设置服务 %1 没有应答").arg(service);
    else if (name == QLatin1String("AccessDenied") || name == QLatin1String("PermissionDenied") ||
             name == QLatin1String("AuthFailed"))
        words = QStringLiteral("桌面的设置服务 %1 不允许本程序更改这个设置").arg(service);
    else if (bus &&
             (name == QLatin1String("UnknownMethod") || name == QLatin1String("UnknownObject") ||
              name == QLatin1String("UnknownInterface")))
        words =
            QStringLiteral("桌面的设置服务 %1 不支持这样的更改（可能是另一个版本）").arg(service);
    else if (bus && (name == QLatin1String("Disconnected") || name == QLatin1String("NoServer")))
        words = QStringLiteral("没有连接到会话总线");
    else
        words = QStringLiteral("桌面的设置服务 %1 拒绝了更改").arg(service);
    // The raw error follows in brackets as "name: message". If one of them is empty the other
    // stands alone, and if both are, the brackets go too.
    QString system = errorName;
    if (!message.isEmpty())
        system += (system.isEmpty() ? QString() : QStringLiteral(": ")) + message;
    return system.isEmpty() ? words : QStringLiteral("%1（%2）").arg(words, system);
}

namespace {

WallpaperFactory& Factory() {
    // A static inside the function is constructed at the first call, so it is ready even if used
    // while other statics are still being set up.
    static WallpaperFactory factory;
    return factory;
}

DesktopFamily FamilyOfName(const QString& name) {
    const struct {
        const char* name;
        DesktopFamily family;
    } names[] = {
        {"GNOME", DesktopFamily::Gnome},
        {"GNOME-Classic", DesktopFamily::Gnome},
        {"GNOME-Flashback", DesktopFamily::Gnome},
        {"ubuntu", DesktopFamily::Gnome},
        {"Budgie", DesktopFamily::Gnome},
        {"Unity", DesktopFamily::Gnome},
        {"X-Cinnamon", DesktopFamily::Cinnamon},
        {"Cinnamon", DesktopFamily::Cinnamon},
        {"MATE", DesktopFamily::Mate},
        {"KDE", DesktopFamily::Kde},
        {"XFCE", DesktopFamily::Xfce},
    };
    // The whole name must match, in any letter case: "gnome" is found, a longer name that merely
    // starts with it is not.
    for (const auto& entry : names)
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) == 0)
            return entry.family;
    return DesktopFamily::Other;
}

DesktopFamily FamilyOfService(const QString& service) {
    const struct {
        const char* service;
        DesktopFamily family;
    } services[] = {
        {"org.kde.plasmashell", DesktopFamily::Kde},      {"org.xfce.Xfconf", DesktopFamily::Xfce},
        {"org.gnome.Shell", DesktopFamily::Gnome},        {"org.Cinnamon", DesktopFamily::Cinnamon},
        {"org.mate.SessionManager", DesktopFamily::Mate},
    };
    // Bus names are case-sensitive, so unlike desktop names they are compared exactly.
    for (const auto& entry : services)
        if (service == QLatin1String(entry.service))
            return entry.family;
    return DesktopFamily::Other;
}

#ifndef Q_OS_WIN
QStringList SessionBusServices() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    // No bus, or a failed query below, gives an empty list, which ChooseDesktop turns into Other
    // instead of an error.
    if (!bus.isConnected() || !bus.interface())
        return {};
    const QDBusReply<QStringList> names = bus.interface()->registeredServiceNames();
    return names.isValid() ? names.value() : QStringList();
}
#endif

} // namespace

DesktopFamily ChooseDesktop(const QString& currentDesktop, const QStringList& busServices) {
    // The variable may list several names separated by colons, and the first known one decides: in
    // "Foo:GNOME" the unknown "Foo" is passed over and the result is Gnome. The bus services count
    // only if no name is known, and there the order of busServices decides, not that of the table.
    for (const QString& name : currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const DesktopFamily family = FamilyOfName(name.trimmed());
            family != DesktopFamily::Other)
            return family;
    for (const QString& service : busServices)
        if (const DesktopFamily family = FamilyOfService(service); family != DesktopFamily::Other)
            return family;
    return DesktopFamily::Other;
}

// Replaces the factory for later calls of SessionWallpaper; an empty one brings back the choice by
// desktop.
void SetWallpaperFactory(WallpaperFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<DesktopWallpaper> SessionWallpaper() {
    if (Factory())
        return Factory()();
#ifdef Q_OS_WIN
    return MakeWindowsWallpaper();
#else
    const QString current = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    // The empty service list keeps this first attempt off the bus, so a known desktop costs no
    // D-Bus query.
    DesktopFamily family = ChooseDesktop(current, {});
    // Asked only when the variable names no desktop we know.
    if (family == DesktopFamily::Other)
        family = ChooseDesktop({}, SessionBusServices());
    switch (family) {
    case DesktopFamily::Gnome:
    case DesktopFamily::Cinnamon:
    case DesktopFamily::Mate:
        return MakeGSettingsWallpaper(family);
    case DesktopFamily::Kde:
        return MakePlasmaWallpaper(QDBusConnection::sessionBus());
    case DesktopFamily::Xfce:
        return MakeXfceWallpaper(QDBusConnection::sessionBus());
    // Neither has an implementation in this build, so both go on to NoWallpaper, which gets the
    // variable's text unchanged for its message.
    case DesktopFamily::Windows:
    case DesktopFamily::Other:
        break;
    }
    return MakeNoWallpaper(current);
#endif
}

namespace {

// Stands in where no implementation fits, so that SessionWallpaper need not return null and the
// user learns the reason when Apply is called.
class NoWallpaper : public DesktopWallpaper {
public:
    explicit NoWallpaper(QString desktop) : desktop_(std::move(desktop)) {}
    void Apply(const QString& path, WallpaperMode) override {
        // An empty name means the variable is unset or empty, and the message says so instead of
        // showing empty quotes. The path is given too, so that the user can find the picture and
        // set it by hand.
        const QString name = desktop_.isEmpty() ? QStringLiteral("（XDG_CURRENT_DESKTOP 没有设定）")
                                                : QStringLiteral("“%1”").arg(desktop_);
        throw WallpaperError(
            QStringLiteral("桌面%1没有提供让程序设置墙纸的途径，墙纸没有更换。图片已写到“%2”")
                .arg(name, path));
    }

private:
    QString desktop_;
};

} // namespace

std::unique_ptr<DesktopWallpaper> MakeNoWallpaper(const QString& desktopName) {
    return std::make_unique<NoWallpaper>(desktopName);
}
