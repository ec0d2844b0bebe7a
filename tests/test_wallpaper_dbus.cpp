// The Plasma and XFCE wallpaper backends against a fake of each desktop's
// service on a private session bus that the test starts, checking what the
// service received.
#include "platform/Wallpaper.h"
#include "platform/WallpaperBackends.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/Prompts.h"
#include "ui/WallpaperFile.h"

#include <memory>
#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QUrl>

namespace {

// A private session bus, up for the whole test program.
QString BusAddress;

// One fake desktop service on the private bus, ended with the object.
class FakeDesktop {
public:
    // Starts the fake with the private bus address in its environment and waits up to ten seconds
    // for its first output line to be "ready". A failure is only stored in ready_, because a
    // constructor cannot fail a test by itself, so each test checks ready() before it uses the
    // service.
    explicit FakeDesktop(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), BusAddress);
        process_.setProcessEnvironment(env);
        // Only the error output is passed on to the test's own; standard output stays readable
        // here, as the "ready" line arrives on it.
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(FAKE_DESKTOP_PATH), arguments);
        ready_ = process_.waitForReadyRead(10000) &&
                 process_.readLine().trimmed() == QByteArrayLiteral("ready");
    }
    // Asks the process to end, kills it if it is still running after five seconds, then waits
    // until it is gone. The tests start one fake per data row, so a survivor would hold its names
    // against the next one.
    ~FakeDesktop() {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
        // The bus lets the names go a moment later; the next fake needs them free.
        QDBusConnectionInterface* names = Bus().interface();
        QTRY_VERIFY_WITH_TIMEOUT(
            !names->isServiceRegistered(QStringLiteral("org.vorlamo.FakeDesktop")).value(), 5000);
    }
    bool ready() const { return ready_; }
    // Every call the service received, oldest first.
    QList<QJsonObject> calls() const {
        // The record lives in the other process, so it is fetched with a blocking call over the
        // bus. The reply's first argument is a list of strings, each the JSON text of one recorded
        // call.
        QDBusMessage ask = QDBusMessage::createMethodCall(
            QStringLiteral("org.vorlamo.FakeDesktop"), QStringLiteral("/Recorder"),
            QStringLiteral("org.vorlamo.FakeDesktop"), QStringLiteral("Calls"));
        const QDBusMessage reply = Bus().call(ask);
        QList<QJsonObject> calls;
        for (const QString& call : reply.arguments().value(0).toStringList())
            calls.append(QJsonDocument::fromJson(call.toUtf8()).object());
        return calls;
    }
    // Connecting again under a name already in use gives back the existing connection, so the
    // whole program shares one called "test". The first call must come after BusAddress is set,
    // and cleanupTestCase closes the connection by the same name.
    static QDBusConnection Bus() {
        return QDBusConnection::connectToBus(BusAddress, QStringLiteral("test"));
    }

private:
    QProcess process_;
    bool ready_ = false;
};

// The string literal the script gives the image, read back as JSON reads it.
QString ScriptImage(const QString& script) {
    // With the multiline option the anchors match at line ends, so the whole assignment must stand
    // on one line of the script. A raw line break inside the literal would prevent the match.
    static const QRegularExpression image(QStringLiteral("^var image = (\".*\");$"),
                                          QRegularExpression::MultilineOption);
    const QString literal = image.match(script).captured(1);
    // A JSON document here is an array or an object, so the bare literal is wrapped in brackets
    // and read as element 0. Without a match the text is "[]", element 0 is undefined and the
    // result is an empty string, which no expected address equals.
    return QJsonDocument::fromJson(QStringLiteral("[%1]").arg(literal).toUtf8())
        .array()
        .at(0)
        .toString();
}

// Collects the number of every FillMode write in script order. Comparing the result with a
// one-element list therefore also fails when the mode is written twice or not at all.
QList<int> FillModes(const QString& script) {
    static const QRegularExpression fill(
        QStringLiteral(R"(d\.writeConfig\("FillMode", ([0-9]+)\);)"));
    QList<int> modes;
    for (auto it = fill.globalMatch(script); it.hasNext();)
        modes.append(it.next().captured(1).toInt());
    return modes;
}

// Builds the fully percent-encoded file address the script should carry: a space in the path
// becomes %20, for example.
QString Uri(const QString& path) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

// Property paths handed to the xfconf fake at its start. The first three are the ones a change
// must reach, and throughTheWindow relies on index 2 being the last of them to be written.
const QStringList Workspaces = {
    QStringLiteral("/backdrop/screen0/monitor0/workspace0/last-image"),
    QStringLiteral("/backdrop/screen0/monitor0/workspace1/last-image"),
    QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0/last-image"),
    // Not a workspace's picture: left alone.
    QStringLiteral("/backdrop/screen0/monitor0/workspace0/color-style"),
    QStringLiteral("/backdrop/screen0/monitor0/image-path"),
};

// (property, value) of every SetProperty the service received.
QList<QPair<QString, QVariant>> Sets(const QList<QJsonObject>& calls) {
    // Other recorded methods are skipped and the order of arrival is kept. The recorded type
    // decides whether a value is rebuilt as an int or a string, so image styles and paths can be
    // compared in one list.
    QList<QPair<QString, QVariant>> sets;
    for (const QJsonObject& call : calls)
        if (call.value(QStringLiteral("method")).toString() == QLatin1String("SetProperty"))
            sets.append({call.value(QStringLiteral("property")).toString(),
                         call.value(QStringLiteral("type")).toString() == QLatin1String("int")
                             ? QVariant(call.value(QStringLiteral("value")).toInt())
                             : QVariant(call.value(QStringLiteral("value")).toString())});
    return sets;
}

// Returns the text of a WallpaperError, or an empty string when apply succeeds. Other exceptions
// pass through to the caller.
QString ErrorOf(const std::function<void()>& apply) {
    try {
        apply();
    } catch (const WallpaperError& e) {
        return e.text();
    }
    return {};
}

} // namespace

// The bus is started once, before all tests, and stopped after the last; the fakes come and go
// within single data rows. Each test lets a backend or the main window act, then asks the fake
// what reached it and compares that with the row's expected values.
class WallpaperDbusTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        // A session bus that starts no services of its own: a desktop's real
        // service installed on the machine must not answer in the fake's place.
        QFile config(busDir_.filePath(QStringLiteral("session.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        // The policy lets any connection own any name, so a fake can claim a desktop's service
        // name. No service directories are listed, so a call to an absent service ends in
        // ServiceUnknown, which the "no Plasma" and "no xfconf" rows expect.
        config.write("<!DOCTYPE busconfig PUBLIC"
                     " \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig>\n"
                     "  <type>session</type>\n"
                     "  <listen>unix:tmpdir=/tmp</listen>\n"
                     "  <auth>EXTERNAL</auth>\n"
                     "  <policy context=\"default\">\n"
                     "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                     "    <allow eavesdrop=\"true\"/>\n"
                     "    <allow own=\"*\"/>\n"
                     "  </policy>\n"
                     "</busconfig>\n");
        // Closing flushes the buffered text to disk; the daemon started next must find the
        // complete configuration.
        config.close();
        // The socket name under /tmp is picked by the daemon, so its address is known only once it
        // is printed on standard output. Without forking, the daemon stays the child that bus_ can
        // terminate.
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--config-file=") + config.fileName(),
                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY2(bus_.waitForReadyRead(10000),
                 "dbus-daemon did not start (scripts/setup installs dbus)");
        BusAddress = QString::fromUtf8(bus_.readLine().trimmed());
        QVERIFY(!BusAddress.isEmpty());
        // The program's own session bus is this one, from its first use on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", BusAddress.toUtf8());
        // This first call opens the shared connection, now that the address is known.
        QVERIFY(FakeDesktop::Bus().isConnected());
    }
    void cleanupTestCase() {
        // Closes the connection from Bus() while the daemon is still running, then ends the
        // daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("test"));
        bus_.terminate();
        bus_.waitForFinished(5000);
    }
    void init() { Prompts::TakeShown(); }

    void plasmaModes_data() {
        QTest::addColumn<WallpaperMode>("mode");
        QTest::addColumn<int>("fillMode");
        QTest::newRow("centre") << WallpaperMode::Centre << 6;
        QTest::newRow("tile") << WallpaperMode::Tile << 3;
        QTest::newRow("stretch") << WallpaperMode::Stretch << 0;
    }

    // One script sets the picture wallpaper's fill mode and image on every
    // desktop; a path full of script syntax stays a string.
    void plasmaModes() {
        QFETCH(WallpaperMode, mode);
        QFETCH(int, fillMode);
        FakeDesktop plasma({QStringLiteral("plasma")});
        QVERIFY(plasma.ready());
        // Holds both kinds of quote, a backslash, a line break and non-ASCII letters. Were the
        // inner quote copied unescaped, the literal would end there and alert(1) would run as
        // code. In the expected address the double quote is %22 and the line break %0A.
        const QString path =
            QStringLiteral("/tmp/it's \"a\" \\ test\n\";alert(1);//图片/WallPaperByVrenq.bmp");
        MakePlasmaWallpaper(FakeDesktop::Bus())->Apply(path, mode);

        const QList<QJsonObject> calls = plasma.calls();
        // A single call is expected however many desktops there are, since the script itself goes
        // through desktops().
        QCOMPARE(calls.size(), 1);
        const QString script = calls[0].value(QStringLiteral("script")).toString();
        QCOMPARE(ScriptImage(script), Uri(path));
        QCOMPARE(FillModes(script), QList<int>{fillMode});
        QVERIFY(script.contains(QStringLiteral("desktops()")));
        QVERIFY(script.contains(QStringLiteral("d.wallpaperPlugin = \"org.kde.image\"")));
        QVERIFY(script.contains(QStringLiteral(
            "d.currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"]")));
        // Compares first occurrences. FillMode is known to be present from the check above, and a
        // missing "Image" gives -1 and fails here.
        QVERIFY(script.indexOf(QStringLiteral("FillMode")) <
                script.indexOf(QStringLiteral("\"Image\"")));
    }

    void xfceModes_data() {
        QTest::addColumn<WallpaperMode>("mode");
        QTest::addColumn<int>("imageStyle");
        QTest::newRow("centre") << WallpaperMode::Centre << 1;
        QTest::newRow("tile") << WallpaperMode::Tile << 2;
        QTest::newRow("stretch") << WallpaperMode::Stretch << 3;
    }

    // Every workspace of every monitor and screen gets the style, then the picture.
    void xfceModes() {
        QFETCH(WallpaperMode, mode);
        QFETCH(int, imageStyle);
        FakeDesktop xfconf(QStringList{QStringLiteral("xfconf")} + Workspaces);
        QVERIFY(xfconf.ready());
        const QString path = QStringLiteral("/opt/看图/WallPaperByVrenq.bmp");
        MakeXfceWallpaper(FakeDesktop::Bus())->Apply(path, mode);

        // For Stretch this becomes style 3 and then the path, three times over: six entries. The
        // whole list is compared, so a write to color-style or image-path, or a changed order,
        // fails as well.
        QList<QPair<QString, QVariant>> expected;
        for (const QString& workspace :
             {QStringLiteral("/backdrop/screen0/monitor0/workspace0"),
              QStringLiteral("/backdrop/screen0/monitor0/workspace1"),
              QStringLiteral("/backdrop/screen0/monitorHDMI-1/workspace0")}) {
            expected.append({workspace + QStringLiteral("/image-style"), imageStyle});
            expected.append({workspace + QStringLiteral("/last-image"), path});
        }
        const QList<QJsonObject> calls = xfconf.calls();
        QCOMPARE(Sets(calls), expected);
        // Covers every recorded call, not only the SetProperty ones.
        for (const QJsonObject& call : calls)
            QCOMPARE(call.value(QStringLiteral("channel")).toString(),
                     QStringLiteral("xfce4-desktop"));
    }

    void failures_data() {
        QTest::addColumn<QStringList>("fake"); // empty: no service at all
        QTest::addColumn<bool>("plasma");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<int>("sets"); // SetProperty calls that reached xfconf
        QTest::newRow("Plasma refuses")
            << QStringList{"plasma", "--fail"} << true
            << QStringList{"无法更改Plasma 桌面的墙纸", "org.kde.plasmashell evaluateScript",
                           "plasmashell 拒绝了更改", "Desktop scripting is locked"}
            << 0;
        QTest::newRow("no Plasma")
            << QStringList() << true
            << QStringList{"无法更改Plasma 桌面的墙纸", "桌面的设置服务 plasmashell 没有运行",
                           "org.freedesktop.DBus.Error.ServiceUnknown"}
            << 0;
        // Three calls arrive: style and picture for workspace0, then the refused style for
        // workspace1. Its picture and all of monitorHDMI-1 are never attempted.
        QTest::newRow("xfconf refuses a property")
            << QStringList{"xfconf", "--fail-on",
                           "/backdrop/screen0/monitor0/workspace1/image-style"} +
                   Workspaces
            << false
            << QStringList{"无法更改XFCE 桌面的墙纸的显示方式",
                           "xfce4-desktop /backdrop/screen0/monitor0/workspace1/image-style",
                           "不允许本程序更改这个设置", "Permission denied"}
            << 3;
        // The service runs but holds no properties, so there is no workspace to write to and the
        // message names the pattern that was searched for.
        QTest::newRow("no backdrop yet")
            << QStringList{"xfconf"} << false
            << QStringList{"无法更改XFCE 桌面的墙纸图片",
                           "/backdrop/screen*/monitor*/workspace*/last-image"}
            << 0;
        QTest::newRow("no xfconf")
            << QStringList() << false
            << QStringList{"无法更改XFCE 桌面的墙纸图片",
                           "/backdrop/screen*/monitor*/workspace*/last-image",
                           "桌面的设置服务 xfconfd 没有运行", "ServiceUnknown"}
            << 0;
    }

    // The setting that failed is named in words and by its name, the reason
    // in words before the service's own text; none after it is written.
    void failures() {
        QFETCH(QStringList, fake);
        QFETCH(bool, plasma);
        QFETCH(QStringList, named);
        QFETCH(int, sets);
        // Stays null for rows with an empty list, which leaves the desktop's service name without
        // an owner on the bus.
        std::unique_ptr<FakeDesktop> service;
        if (!fake.isEmpty()) {
            service = std::make_unique<FakeDesktop>(fake);
            QVERIFY(service->ready());
        }
        auto backend = plasma ? MakePlasmaWallpaper(FakeDesktop::Bus())
                              : MakeXfceWallpaper(FakeDesktop::Bus());
        const QString error =
            ErrorOf([&] { backend->Apply(QStringLiteral("/tmp/w.bmp"), WallpaperMode::Tile); });
        // Each part is searched from where the previous one was found, so the parts must appear in
        // the listed order. If Apply throws nothing, the error is empty and the first part already
        // fails.
        qsizetype at = 0;
        for (const QString& part : named) {
            const qsizetype found = error.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(error + QStringLiteral(" / ") + part));
            at = found;
        }
        // The count is compared only where an xfconf fake ran; in the other rows it has no effect.
        if (service && !plasma)
            QCOMPARE(Sets(service->calls()).size(), sets);
    }

    void throughTheWindow_data() {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("fake");
        QTest::newRow("KDE named") << "KDE" << QStringList{"plasma"};
        // Nothing named: the desktop is told by the services on the bus.
        QTest::newRow("Plasma on the bus") << "" << QStringList{"plasma"};
        QTest::newRow("XFCE named") << "XFCE" << (QStringList{"xfconf"} + Workspaces);
    }

    // The command as a user gives it reaches the session's desktop with the
    // file beside the program; no message.
    void throughTheWindow() {
        QFETCH(QString, desktop);
        QFETCH(QStringList, fake);
        // Set anew for each row, because the variable belongs to the process and would otherwise
        // carry over from the row before.
        qputenv("XDG_CURRENT_DESKTOP", desktop.toUtf8());
        FakeDesktop service(fake);
        QVERIFY(service.ready());
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("pic"), Quarters::Jpeg(64, 48));
        QTemporaryDir program;
        // Sends the written picture into a temporary directory that is removed when the row ends.
        // The setting is cleared before the checks below, as a failed check returns from the
        // function at once.
        SetWallpaperDirectory(program.path());
        MainWindow form(cat.path());
        QVERIFY(form.create());
        form.select(form.node(QStringLiteral("pic")));
        form.trigger("N25");
        SetWallpaperDirectory({});

        QVERIFY(Prompts::TakeShown().isEmpty());
        const QString file = program.filePath(QStringLiteral("WallPaperByVrenq.bmp"));
        // Reading the file back at 64 by 48, the size of the JPEG put into the catalogue, shows
        // that a complete image was written.
        QCOMPARE(QImage(file).size(), QSize(64, 48));
        const QList<QJsonObject> calls = service.calls();
        QVERIFY(!calls.isEmpty());
        if (fake.first() == QLatin1String("plasma")) {
            const QString script = calls.last().value(QStringLiteral("script")).toString();
            QCOMPARE(ScriptImage(script), Uri(file));
            // 0 is the value plasmaModes_data lists for Stretch.
            QCOMPARE(FillModes(script), QList<int>{0});
        } else {
            // Three workspaces with a style and a picture each make six, and the last is the
            // picture of the third workspace.
            QCOMPARE(Sets(calls).size(), 6);
            QCOMPARE(Sets(calls).last(), qMakePair(Workspaces[2], QVariant(file)));
        }
    }

private:
    // Declared before bus_, so it is destroyed after it and the configuration file outlives the
    // daemon's process object.
    QTemporaryDir busDir_;
    QProcess bus_;
};

QTEST_MAIN(WallpaperDbusTest)
#include "test_wallpaper_dbus.moc"
