/*
 * Changes the wallpaper of a Plasma session by sending plasmashell a small script over D-Bus.
 * Apply turns the path into an encoded file URL and the mode into a number, puts both into the
 * script text and waits for the answer. Success is silent; a missing connection or any answer
 * other than a normal reply is thrown as a WallpaperError that names the setting.
 */
#include "platform/WallpaperBackends.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

namespace {

// The call blocks its thread, so this is also the longest that Apply waits for an answer.
constexpr int ReplyTimeoutMs = 10000;

// The fill modes as Plasma's picture wallpaper names them (Qt Quick Image's
// fillMode): Stretch 0, Tile 3, Pad 6 ("Centered").
int FillModeOf(WallpaperMode mode) {
    switch (mode) {
    case WallpaperMode::Tile:
        return 3;
    case WallpaperMode::Stretch:
        return 0;
    case WallpaperMode::Centre:
        break;
    }
    return 6;
}

// The text as a JavaScript string literal: the path is data, never script.
QString ScriptString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

class PlasmaWallpaper : public DesktopWallpaper {
public:
    explicit PlasmaWallpaper(const QDBusConnection& bus) : bus_(bus) {}

    void Apply(const QString& path, WallpaperMode mode) override {
        const QString setting =
            QStringLiteral("Plasma 桌面的墙纸（org.kde.plasmashell evaluateScript："
                           "org.kde.image FillMode, Image）");
        if (!bus_.isConnected())
            throw WallpaperError::SettingFailed(setting, QStringLiteral("没有连接到会话总线"));
        // The order inside the loop matters: currentConfigGroup selects where the writeConfig
        // calls after it store their values. The loop covers each desktop that desktops() returns,
        // not just the first.
        const QString script =
            QStringLiteral("var image = %1;\n"
                           "var all = desktops();\n"
                           "for (var i = 0; i < all.length; ++i) {\n"
                           "    var d = all[i];\n"
                           "    d.wallpaperPlugin = \"org.kde.image\";\n"
                           "    d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", "
                           "\"General\"];\n"
                           "    d.writeConfig(\"FillMode\", %2);\n"
                           "    d.writeConfig(\"Image\", image);\n"
                           "}\n")
                // Both at once: a "%" in the path must not be taken for a place marker.
                .arg(ScriptString(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)),
                     QString::number(FillModeOf(mode)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.plasmashell"), QStringLiteral("/PlasmaShell"),
            QStringLiteral("org.kde.PlasmaShell"), QStringLiteral("evaluateScript"));
        call << script;
        const QDBusMessage reply = bus_.call(call, QDBus::Block, ReplyTimeoutMs);
        // A timeout or a lost connection also arrives here, as an error message made by Qt, so one
        // test covers both refusal and silence.
        if (reply.type() != QDBusMessage::ReplyMessage)
            throw WallpaperError::SettingFailed(
                setting, SettingsServiceReason(QStringLiteral("plasmashell"), reply.errorName(),
                                               reply.errorMessage()));
    }

private:
    QDBusConnection bus_;
};

} // namespace

std::unique_ptr<DesktopWallpaper> MakePlasmaWallpaper(const QDBusConnection& bus) {
    return std::make_unique<PlasmaWallpaper>(bus);
}
