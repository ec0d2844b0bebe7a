// The wallpaper commands through the main window, with the GNOME backend
// writing to a real GSettings keyfile store of the test's own, and the choice
// of a desktop's backend.
#include "platform/Wallpaper.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/WallpaperFile.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <sys/stat.h>

namespace {

// Where GSettings keeps what the program writes: set before GIO first looks.
QTemporaryDir* ConfigHome;

QString KeyfilePath() {
    return ConfigHome->filePath(QStringLiteral("glib-2.0/settings/keyfile"));
}

// The values under one schema path of the keyfile, as GLib wrote them (GVariant text).
QMap<QString, QString> Stored(const QString& group) {
    QFile file(KeyfilePath());
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    bool inGroup = false;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        else if (const qsizetype eq = line.indexOf(QLatin1Char('=')); inGroup && eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

QMap<QString, QString> GnomeBackground() {
    return Stored(QStringLiteral("org/gnome/desktop/background"));
}

QString Quoted(const QString& text) {
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

QByteArray Digest(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A catalogue with two pictures, a folder and a bookmark, the main window
// over it, and the wallpaper file written into a directory of its own.
struct Desk {
    TestCatalogue cat;
    QTemporaryDir program;
    std::unique_ptr<MainWindow> form;

    Desk() {
        cat.addPicture(0, QStringLiteral("wide"), Quarters::Jpeg(120, 80), QStringLiteral(".jpg"),
                       true);
        cat.addPicture(0, QStringLiteral("tall"), Quarters::Bmp(50, 70), QStringLiteral(".bmp"));
        cat.addPicture(0, QStringLiteral("png"), "not shown", QStringLiteral(".png"));
        cat.addFolder(0, QStringLiteral("folder"));
        SetWallpaperDirectory(program.path());
    }
    ~Desk() { SetWallpaperDirectory({}); }
    bool start() {
        form = std::make_unique<MainWindow>(cat.path());
        return form->start();
    }
    QString file() const { return program.filePath(QStringLiteral("WallPaperByVrenq.bmp")); }
    QString uri() const { return QString::fromUtf8(QUrl::fromLocalFile(file()).toEncoded()); }
    Node node(const QString& name) const { return form->node(name); }
    void select(const QString& name) { form->select(form->node(name)); }
    void command(const char* name) { form->trigger(name); }
    void zoom(const QString& steps) {
        for (QChar step : steps)
            command(step == QLatin1Char('+') ? "ZoomOutMenu" : "ZoomInMenu");
    }
    QImage written() const { return QImageReader(file(), "bmp").read(); }
};

} // namespace

class WallpaperTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        QVERIFY2(QFile::exists(QStringLiteral(
                     "/usr/share/glib-2.0/schemas/org.gnome.desktop.background.gschema.xml")),
                 "gsettings-desktop-schemas is not installed (scripts/setup installs it)");
    }
    void init() {
        Prompts::TakeShown();
        qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    }

    void modeTable_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("options");
        QTest::newRow("menu, centre") << "N17"
                                      << "centered";
        QTest::newRow("menu, tile") << "N18"
                                    << "wallpaper";
        QTest::newRow("menu, stretch") << "N19"
                                       << "stretched";
        QTest::newRow("pop-up, centre") << "N23"
                                        << "centered";
        QTest::newRow("pop-up, tile") << "N24"
                                      << "wallpaper";
        QTest::newRow("pop-up, stretch") << "N25"
                                         << "stretched";
    }

    // Each of the six items writes the picture on screen beside the program
    // and points GNOME at it in its own mode, dark style included; no message.
    void modeTable() {
        QFETCH(QString, item);
        QFETCH(QString, options);
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("tall"));
        d.command("N19"); // another mode first, so each row shows a change
        d.command(qPrintable(item));

        QVERIFY(Prompts::TakeShown().isEmpty());
        const QImage written = d.written();
        QCOMPARE(written.size(), QSize(50, 70));
        QVERIFY(Quarters::ShownIn(written, written.rect(), 0));
        const QMap<QString, QString> stored = GnomeBackground();
        QCOMPARE(stored.value(QStringLiteral("picture-options")), Quoted(options));
        QCOMPARE(stored.value(QStringLiteral("picture-uri")), Quoted(d.uri()));
        QCOMPARE(stored.value(QStringLiteral("picture-uri-dark")), Quoted(d.uri()));
    }

    void writesThePictureOnScreen_data() {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QSize>("size");
        QTest::newRow("natural") << "" << QSize(120, 80);
        QTest::newRow("one enlarge step") << "+" << QSize(132, 88);
        // 1.5000001: the zoomed size, not the natural one.
        QTest::newRow("five enlarge steps") << "+++++" << QSize(180, 120);
        QTest::newRow("shrunk") << "---" << QSize(84, 56);
        // Back at exactly 1.0 with the zoomed view in front: the natural view, same size.
        QTest::newRow("enlarge and shrink") << "+-" << QSize(120, 80);
    }

    void writesThePictureOnScreen() {
        QFETCH(QString, steps);
        QFETCH(QSize, size);
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("wide"));
        d.zoom(steps);
        if (steps == QLatin1String("+-"))
            QVERIFY(d.form->Image2()->isVisible());
        d.command("N17");

        QVERIFY(Prompts::TakeShown().isEmpty());
        const QImage written = d.written();
        QCOMPARE(written.size(), size);
        QVERIFY(Quarters::ShownIn(written, written.rect()));
        QCOMPARE(GnomeBackground().value(QStringLiteral("picture-uri")), Quoted(d.uri()));
    }

    // The second command replaces the file: one file, the second picture, and
    // the desktop still pointing at it. A new file is the user's alone; one
    // replaced keeps the mode it was given.
    void twoCommandsOverwriteOneFile() {
        const mode_t oldMask = ::umask(022);
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("wide"));
        d.command("N18");
        QCOMPARE(d.written().size(), QSize(120, 80));
        const auto mode = [&] {
            struct stat st {};
            ::stat(QFile::encodeName(d.file()).constData(), &st);
            return st.st_mode & 07777;
        };
        QCOMPARE(mode(), mode_t(0600));
        QVERIFY(::chmod(QFile::encodeName(d.file()).constData(), 0640) == 0);
        d.select(QStringLiteral("tall"));
        d.command("N25");
        ::umask(oldMask);

        QCOMPARE(mode(), mode_t(0640));
        QCOMPARE(d.written().size(), QSize(50, 70));
        QCOMPARE(QDir(d.program.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("WallPaperByVrenq.bmp")});
        const QMap<QString, QString> stored = GnomeBackground();
        QCOMPARE(stored.value(QStringLiteral("picture-uri")), Quoted(d.uri()));
        QCOMPARE(stored.value(QStringLiteral("picture-options")), Quoted("stretched"));
    }

    void nothingToShowChangesNothing_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("warning");
        QTest::newRow("shrunk to 0 x 0")
            << "wide"
            << "----------"
            << "图片已缩小到 0×0 像素，不能设为墙纸；桌面墙纸没有更换。";
        QTest::newRow("empty view") << "png"
                                    << ""
                                    << "图片区没有图片，不能设为墙纸；桌面墙纸没有更换。";
    }

    // A zero-size picture would blank the desktop: the earlier wallpaper file
    // and every setting stay as they were, and a warning says why.
    void nothingToShowChangesNothing() {
        QFETCH(QString, selected);
        QFETCH(QString, steps);
        QFETCH(QString, warning);
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("tall"));
        d.command("N17");
        const QByteArray before = Digest(d.file());
        const QByteArray settings = Digest(KeyfilePath());
        QVERIFY(!before.isEmpty());

        d.select(selected);
        d.zoom(steps);
        d.command("N19");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Warning"));
        QCOMPARE(shown[0].text, warning);
        QCOMPARE(Digest(d.file()), before);
        QCOMPARE(Digest(KeyfilePath()), settings);
    }

    void guard_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("catalogue"); // selected node, empty for none
        QTest::addColumn<bool>("listed");       // a node selected in that tab's list
        QTest::addColumn<bool>("acts");
        QTest::newRow("catalogue, nothing") << 0 << "" << false << false;
        QTest::newRow("catalogue, folder") << 0 << "folder" << false << false;
        QTest::newRow("catalogue, picture") << 0 << "wide" << false << true;
        QTest::newRow("bookmarks, none selected") << 1 << "wide" << false << false;
        QTest::newRow("bookmarks, bookmark") << 1 << "wide" << true << true;
        QTest::newRow("search, none selected") << 2 << "wide" << false << false;
        QTest::newRow("search, result") << 2 << "wide" << true << true;
    }

    // As for the zoom commands: a picture in the tab in front, or else nothing
    // at all happens, silently.
    void guard() {
        QFETCH(int, tab);
        QFETCH(QString, catalogue);
        QFETCH(bool, listed);
        QFETCH(bool, acts);
        Desk d;
        QVERIFY(d.start());
        if (!catalogue.isEmpty())
            d.select(catalogue);
        QTreeView* list = tab == 1 ? d.form->TreeView2() : d.form->TreeView3();
        if (tab == 2) // a search result for the picture, as the search lists it
            ItemsOf(list).search(QStringLiteral("wide"));
        if (listed) {
            QCOMPARE(TopLevel(list, 0)->text(), QStringLiteral("wide"));
            SetCurrent(list, TopLevel(list, 0));
        }
        if (tab != 0)
            d.form->PageControl1()->setCurrentIndex(tab);
        const QMap<QString, QString> before = GnomeBackground();
        d.command("N18");

        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(QFile::exists(d.file()), acts);
        // Every desk writes its own file, so acting always changes the URI.
        QCOMPARE(GnomeBackground() != before, acts);
    }

    void failures_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("unknown desktop")
            << "Enlightenment" << QStringList{"Enlightenment", "没有提供让程序设置墙纸的途径"};
        QTest::newRow("no desktop named") << "" << QStringList{"XDG_CURRENT_DESKTOP"};
        // Not installed here: the first setting is named, none is written.
        QTest::newRow("schema missing")
            << "X-Cinnamon"
            << QStringList{"无法更改Cinnamon 桌面的墙纸的显示方式",
                           "org.cinnamon.desktop.background picture-options", "没有安装"};
    }

    // The file is written first and stays; the error box names the desktop or
    // the setting that failed, and no GNOME setting is touched.
    void failures() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, named);
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("wide"));
        const QByteArray settings = Digest(KeyfilePath());
        d.command("N17");

        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        for (const QString& part : named)
            QVERIFY2(shown[0].text.contains(part), qPrintable(shown[0].text));
        QCOMPARE(d.written().size(), QSize(120, 80));
        QCOMPARE(Digest(KeyfilePath()), settings);
    }

    // A program directory that cannot be written: the file error names the
    // path; the desktop is not touched and the earlier file stays.
    void unwritableDirectory() {
        Desk d;
        QVERIFY(d.start());
        d.select(QStringLiteral("tall"));
        d.command("N17");
        const QByteArray before = Digest(d.file());
        const QByteArray settings = Digest(KeyfilePath());
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), d.program.path()}) !=
            0)
            QSKIP("chattr +i is not available here");
        d.select(QStringLiteral("wide"));
        d.command("N18");
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), d.program.path()});

        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(QDir::toNativeSeparators(d.file())),
                 qPrintable(shown[0].text));
        QCOMPARE(Digest(d.file()), before);
        QCOMPARE(Digest(KeyfilePath()), settings);
    }

    // A settings service's refusal in words, its own text after them.
    void serviceReasons_data() {
        QTest::addColumn<QString>("errorName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("reason");
        QTest::newRow("not running")
            << "org.freedesktop.DBus.Error.ServiceUnknown"
            << "The name was not provided"
            << "桌面的设置服务 xfconfd 没有运行（org.freedesktop.DBus.Error.ServiceUnknown: "
               "The name was not provided）";
        QTest::newRow("no answer") << "org.freedesktop.DBus.Error.NoReply"
                                   << ""
                                   << "桌面的设置服务 xfconfd 没有应答"
                                      "（org.freedesktop.DBus.Error.NoReply）";
        QTest::newRow("not allowed")
            << "org.xfce.Xfconf.Error.PermissionDenied"
            << "Permission denied"
            << "桌面的设置服务 xfconfd 不允许本程序更改这个设置"
               "（org.xfce.Xfconf.Error.PermissionDenied: Permission denied）";
        QTest::newRow("another version")
            << "org.freedesktop.DBus.Error.UnknownMethod"
            << "No such method"
            << "桌面的设置服务 xfconfd 不支持这样的更改（可能是另一个版本）"
               "（org.freedesktop.DBus.Error.UnknownMethod: No such method）";
        QTest::newRow("no bus") << "org.freedesktop.DBus.Error.Disconnected"
                                << "Not connected"
                                << "没有连接到会话总线（org.freedesktop.DBus.Error.Disconnected: "
                                   "Not connected）";
        QTest::newRow("anything else") << "org.xfce.Xfconf.Error.InternalError"
                                       << "boom"
                                       << "桌面的设置服务 xfconfd 拒绝了更改"
                                          "（org.xfce.Xfconf.Error.InternalError: boom）";
    }
    void serviceReasons() {
        QFETCH(QString, errorName);
        QFETCH(QString, message);
        QFETCH(QString, reason);
        QCOMPARE(SettingsServiceReason(QStringLiteral("xfconfd"), errorName, message), reason);
    }

    void chooseDesktop_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QStringList>("services");
        QTest::addColumn<DesktopFamily>("family");
        const QStringList none;
        QTest::newRow("GNOME") << "GNOME" << none << DesktopFamily::Gnome;
        QTest::newRow("Ubuntu") << "ubuntu:GNOME" << none << DesktopFamily::Gnome;
        QTest::newRow("Budgie") << "Budgie:GNOME" << none << DesktopFamily::Gnome;
        QTest::newRow("Unity") << "Unity" << none << DesktopFamily::Gnome;
        QTest::newRow("Cinnamon") << "X-Cinnamon" << none << DesktopFamily::Cinnamon;
        QTest::newRow("MATE") << "MATE" << none << DesktopFamily::Mate;
        QTest::newRow("KDE") << "KDE" << none << DesktopFamily::Kde;
        QTest::newRow("XFCE, lower case") << "xfce" << none << DesktopFamily::Xfce;
        QTest::newRow("first known entry") << "Pop:KDE:GNOME" << none << DesktopFamily::Kde;
        QTest::newRow("variable wins over the bus")
            << "XFCE" << QStringList{"org.kde.plasmashell"} << DesktopFamily::Xfce;
        QTest::newRow("unknown, Plasma on the bus")
            << "" << QStringList{"org.freedesktop.Notifications", "org.kde.plasmashell"}
            << DesktopFamily::Kde;
        QTest::newRow("unknown, xfconf on the bus")
            << "Sway" << QStringList{"org.xfce.Xfconf"} << DesktopFamily::Xfce;
        QTest::newRow("unknown") << "Enlightenment" << QStringList{"org.freedesktop.Notifications"}
                                 << DesktopFamily::Other;
    }

    void chooseDesktop() {
        QFETCH(QString, current);
        QFETCH(QStringList, services);
        QFETCH(DesktopFamily, family);
        QCOMPARE(ChooseDesktop(current, services), family);
    }
};

// GIO reads its environment once per process: the keyfile store, the test's
// own configuration directory and no session bus are set before anything starts.
int main(int argc, char** argv) {
    QTemporaryDir configHome;
    ConfigHome = &configHome;
    qputenv("GSETTINGS_BACKEND", "keyfile");
    qputenv("XDG_CONFIG_HOME", configHome.path().toUtf8());
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/vorlamo-test-bus");
    QApplication app(argc, argv);
    WallpaperTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_wallpaper.moc"
