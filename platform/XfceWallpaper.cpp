/*
 * Shows a picture on an XFCE desktop by rewriting properties that its settings service already
 * holds. Apply first asks for everything below /backdrop and picks out the workspaces that have a
 * last-image, then writes the style and the picture to each of them. Calls block and run one after
 * another, and the first one refused ends the work with a WallpaperError.
 */
#include "platform/WallpaperBackends.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QRegularExpression>

namespace {

// Milliseconds for each call, not for a whole Apply, which makes one call to read and two more per
// workspace.
constexpr int ReplyTimeoutMs = 10000;
const QString Channel = QStringLiteral("xfce4-desktop");

// xfdesktop's image-style: 1 centred, 2 tiled, 3 stretched.
int ImageStyleOf(WallpaperMode mode) {
    switch (mode) {
    case WallpaperMode::Tile:
        return 2;
    case WallpaperMode::Stretch:
        return 3;
    case WallpaperMode::Centre:
        break;
    }
    return 1;
}

QDBusMessage XfconfCall(const QString& method) {
    return QDBusMessage::createMethodCall(QStringLiteral("org.xfce.Xfconf"),
                                          QStringLiteral("/org/xfce/Xfconf"),
                                          QStringLiteral("org.xfce.Xfconf"), method);
}

const QString Service = QStringLiteral("xfconfd");

QString Reason(const QDBusMessage& reply) {
    return SettingsServiceReason(Service, reply.errorName(), reply.errorMessage());
}

// A property in words, with its channel and path as xfconf names them.
QString Setting(const QString& property) {
    // The ending alone decides the words, so the starred pattern Apply uses for errors before a
    // property is known also counts as the picture.
    const QString what = property.endsWith(QLatin1String("/image-style"))
                             ? QStringLiteral("墙纸的显示方式")
                             : QStringLiteral("墙纸图片");
    return QStringLiteral("XFCE 桌面的%1（%2 %3）").arg(what, Channel, property);
}

class XfceWallpaper : public DesktopWallpaper {
public:
    explicit XfceWallpaper(const QDBusConnection& bus) : bus_(bus) {}

    void Apply(const QString& path, WallpaperMode mode) override {
        const QString every =
            Setting(QStringLiteral("/backdrop/screen*/monitor*/workspace*/last-image"));
        if (!bus_.isConnected())
            throw WallpaperError::SettingFailed(every, QStringLiteral("没有连接到会话总线"));
        const QStringList workspaces = Workspaces(every);
        if (workspaces.isEmpty())
            throw WallpaperError::SettingFailed(every,
                                                QStringLiteral("桌面还没有任何背景设置可以更换"));
        // The style goes before the picture within each workspace. A throw from Set leaves the
        // workspaces already done with the new picture and the rest with the old one.
        for (const QString& workspace : workspaces) {
            Set(workspace + QStringLiteral("/image-style"), ImageStyleOf(mode));
            Set(workspace + QStringLiteral("/last-image"), path);
        }
    }

private:
    // The /backdrop/screenN/monitorM/workspaceK property paths that hold a last-image.
    QStringList Workspaces(const QString& every) const {
        QDBusMessage call = XfconfCall(QStringLiteral("GetAllProperties"));
        call << Channel << QStringLiteral("/backdrop");
        const QDBusMessage reply = bus_.call(call, QDBus::Block, ReplyTimeoutMs);
        // An error or a timeout also arrives as a message, of another type. The check for
        // arguments keeps constFirst below off an empty list.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            throw WallpaperError::SettingFailed(every, Reason(reply));
        const QVariantMap properties = qdbus_cast<QVariantMap>(reply.arguments().constFirst());
        // For /backdrop/screen0/monitorHDMI-1/workspace2/last-image the capture is
        // /backdrop/screen0/monitorHDMI-1/workspace2, to which Apply adds its two endings. The
        // anchors reject anything deeper or shallower.
        static const QRegularExpression lastImage(
            QStringLiteral("^(/backdrop/screen[0-9]+/monitor[^/]+/workspace[0-9]+)/last-image$"));
        QStringList workspaces;
        for (auto it = properties.keyBegin(); it != properties.keyEnd(); ++it)
            if (const QRegularExpressionMatch match = lastImage.match(*it); match.hasMatch())
                workspaces.append(match.captured(1));
        return workspaces;
    }

    void Set(const QString& property, const QVariant& value) const {
        QDBusMessage call = XfconfCall(QStringLiteral("SetProperty"));
        // The QDBusVariant makes the value travel as a D-Bus variant; without it the int or string
        // would be sent as a bare argument of its own type.
        call << Channel << property << QVariant::fromValue(QDBusVariant(value));
        const QDBusMessage reply = bus_.call(call, QDBus::Block, ReplyTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw WallpaperError::SettingFailed(Setting(property), Reason(reply));
    }

    QDBusConnection bus_;
};

} // namespace

std::unique_ptr<DesktopWallpaper> MakeXfceWallpaper(const QDBusConnection& bus) {
    return std::make_unique<XfceWallpaper>(bus);
}
