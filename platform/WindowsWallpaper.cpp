// Built on Windows only: the current user's desktop values in the registry,
// then the system asked to re-read them.
#include "platform/WallpaperBackends.h"

#include <QDir>
#include <string>
#include <windows.h>

namespace {

WallpaperError SetDataFailed(const wchar_t* name) {
    return WallpaperError(
        QStringLiteral("Failed to set data for '%1'").arg(QString::fromWCharArray(name)));
}

class Key {
public:
    explicit Key(HKEY key) : key_(key) {}
    ~Key() { RegCloseKey(key_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    void Write(const wchar_t* name, const QString& value) const {
        const std::wstring text = value.toStdWString();
        const auto bytes = DWORD((text.size() + 1) * sizeof(wchar_t));
        if (RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           bytes) != ERROR_SUCCESS)
            throw SetDataFailed(name);
    }

private:
    HKEY key_;
};

class WindowsWallpaper : public DesktopWallpaper {
public:
    void Apply(const QString& path, WallpaperMode mode) override {
        HKEY opened = nullptr;
        // The existing key only: it is never created.
        if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, KEY_SET_VALUE,
                          &opened) != ERROR_SUCCESS)
            throw SetDataFailed(L"TileWallPaper");
        const Key key(opened);
        key.Write(L"TileWallPaper", QString::number(WallpaperTileNumber(mode)));
        key.Write(L"WallPaperStyle", QString::number(WallpaperStyleNumber(mode)));
        key.Write(L"WallPaper", QDir::toNativeSeparators(path));
        // SPI_SETDESKWALLPAPER with no file: re-read the values just written,
        // and SPIF_SENDWININICHANGE tells the other programs. Its result is not used.
        SystemParametersInfoA(SPI_SETDESKWALLPAPER, 0, nullptr, SPIF_SENDWININICHANGE);
    }
};

} // namespace

std::unique_ptr<DesktopWallpaper> MakeWindowsWallpaper() {
    return std::make_unique<WindowsWallpaper>();
}
