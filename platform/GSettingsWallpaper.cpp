// GIO first: its headers use the word "signals", which Qt's headers define away.
#include <gio/gio.h>

#include "platform/WallpaperBackends.h"

#include <memory>
#include <QFile>
#include <QUrl>
#include <vector>

namespace {

// These four deleters let std::unique_ptr hold what GLib hands out, so a throw in the middle of
// Apply or Write still drops the reference or frees the memory. unique_ptr runs no deleter on a
// null pointer, hence no test for null in them.
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SchemaUnref {
    void operator()(GSettingsSchema* schema) const { g_settings_schema_unref(schema); }
};
struct KeyUnref {
    void operator()(GSettingsSchemaKey* key) const { g_settings_schema_key_unref(key); }
};
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};

// Where a desktop of the family keeps its background.
struct BackgroundSchema {
    const char* desktop; // the desktop's name, for messages
    const char* id;
    const char* pictureKey;     // the picture, as a URI or a path
    bool pictureAsUri;          // false: a plain file path
    const char* darkPictureKey; // written too where the installed schema has it
};

// The result holds only pointers to string literals, so copies of it stay valid for the whole run.
// The default branch serves GNOME and would also take a family without a case of its own.
BackgroundSchema SchemaOf(DesktopFamily family) {
    switch (family) {
    case DesktopFamily::Cinnamon:
        return {"Cinnamon", "org.cinnamon.desktop.background", "picture-uri", true,
                "picture-uri-dark"};
    case DesktopFamily::Mate:
        // The null dark key makes Apply skip the extra write.
        return {"MATE", "org.mate.background", "picture-filename", false, nullptr};
    default:
        return {"GNOME", "org.gnome.desktop.background", "picture-uri", true, "picture-uri-dark"};
    }
}

// picture-options of all three families.
const char* OptionOf(WallpaperMode mode) {
    switch (mode) {
    case WallpaperMode::Tile:
        return "wallpaper";
    case WallpaperMode::Stretch:
        return "stretched";
    case WallpaperMode::Centre:
        break;
    }
    // Centre leaves the switch to end up here, as would a value outside the enum.
    return "centered";
}

// Sets the wallpaper through GSettings: Apply collects pairs of key and value, Write checks and
// stores each, and a read back confirms them. What goes wrong on the way leaves as a
// WallpaperError built by Failed.
class GSettingsWallpaper : public DesktopWallpaper {
public:
    explicit GSettingsWallpaper(BackgroundSchema schema) : schema_(schema) {}

    void Apply(const QString& path, WallpaperMode mode) override {
        const QByteArray picture =
            schema_.pictureAsUri ? QUrl::fromLocalFile(path).toEncoded() : QFile::encodeName(path);
        std::vector<std::pair<const char*, QByteArray>> writes = {
            {"picture-options", OptionOf(mode)}, {schema_.pictureKey, picture}};

        // The default source belongs to GIO and is not released here; it is null when no schemas
        // are found. Looking the schema up first lets a missing one be reported, where
        // g_settings_new would end the process. TRUE searches the parent sources too.
        GSettingsSchemaSource* source = g_settings_schema_source_get_default();
        std::unique_ptr<GSettingsSchema, SchemaUnref> schema(
            source ? g_settings_schema_source_lookup(source, schema_.id, TRUE) : nullptr);
        if (!schema)
            throw Failed(writes.front().first,
                         QStringLiteral("没有安装设置模式 %1").arg(QLatin1String(schema_.id)));
        // The dark key is optional: a schema without it is no failure, whereas Write throws when
        // one of the other two is missing.
        if (schema_.darkPictureKey &&
            g_settings_schema_has_key(schema.get(), schema_.darkPictureKey))
            writes.emplace_back(schema_.darkPictureKey, picture);

        std::unique_ptr<GSettings, GObjectUnref> settings(
            g_settings_new_full(schema.get(), nullptr, nullptr));
        for (const auto& [key, value] : writes)
            Write(schema.get(), settings.get(), key, value);
        // Some backends write in the background: wait, then make sure every
        // value is the one written (a lost write is not reported otherwise).
        g_settings_sync();
        for (const auto& [key, value] : writes) {
            // g_settings_get_string returns a new string that the caller must free.
            std::unique_ptr<gchar, GFree> stored(g_settings_get_string(settings.get(), key));
            if (value != stored.get())
                throw Failed(
                    key,
                    QStringLiteral("写入后读回的值是“%1”").arg(QString::fromUtf8(stored.get())));
        }
    }

private:
    WallpaperError Failed(const char* key, const QString& reason) const {
        // The key alone picks the words: "picture-uri-dark" ends in "-dark" and names the dark
        // picture, while "picture-uri" and "picture-filename" both fall to the last case.
        const QLatin1String name(key);
        const QString what =
            name == QLatin1String("picture-options") ? QStringLiteral("墙纸的显示方式")
            : name.endsWith(QLatin1String("-dark"))  ? QStringLiteral("深色外观的墙纸图片")
                                                     : QStringLiteral("墙纸图片");
        return WallpaperError::SettingFailed(
            QStringLiteral("%1 桌面的%2（%3 %4）")
                .arg(QLatin1String(schema_.desktop), what, QLatin1String(schema_.id), name),
            reason);
    }

    // GIO treats a missing key or a wrong type as a programming error, so both are ruled out
    // before the write. The order counts: the key must exist before its description is fetched,
    // and must be a string before a string is checked against its range.
    void Write(GSettingsSchema* schema, GSettings* settings, const char* key,
               const QByteArray& value) const {
        if (!g_settings_schema_has_key(schema, key))
            throw Failed(key, QStringLiteral("设置模式里没有这个键"));
        std::unique_ptr<GSettingsSchemaKey, KeyUnref> schemaKey(
            g_settings_schema_get_key(schema, key));
        if (!g_variant_type_equal(g_settings_schema_key_get_value_type(schemaKey.get()),
                                  G_VARIANT_TYPE_STRING))
            throw Failed(key, QStringLiteral("这个键不是文字"));
        // A new variant has a floating reference; sinking it makes it ours, to be dropped once the
        // check is done.
        GVariant* variant = g_variant_ref_sink(g_variant_new_string(value.constData()));
        const bool allowed = g_settings_schema_key_range_check(schemaKey.get(), variant);
        g_variant_unref(variant);
        if (!allowed)
            throw Failed(key, QStringLiteral("不接受“%1”").arg(QString::fromUtf8(value)));
        if (!g_settings_is_writable(settings, key))
            throw Failed(key, QStringLiteral("这个键被锁定，不能写入"));
        if (!g_settings_set_string(settings, key, value.constData()))
            throw Failed(key, QStringLiteral("写入被拒绝"));
    }

    BackgroundSchema schema_;
};

} // namespace

std::unique_ptr<DesktopWallpaper> MakeGSettingsWallpaper(DesktopFamily family) {
    return std::make_unique<GSettingsWallpaper>(SchemaOf(family));
}
