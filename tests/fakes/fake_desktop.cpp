// A stand-in for a desktop's settings service, run by the wallpaper tests on
// a private session bus of their own. It answers as Plasma's shell or as
// xfconf does, keeps every call it receives, and hands them to the test
// through org.vorlamo.FakeDesktop.Calls.
//
//   fake_desktop plasma [--fail]
//   fake_desktop xfconf [--fail-on PROPERTY] [PROPERTY ...]
//
// The listed PROPERTY paths exist in the xfce4-desktop channel from the start.
// It prints "ready" once its names are taken; the test ends it.
#include <cstdio>
#include <memory>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// The one list of received calls, made on first use. The service object in use appends to it
// through Record(), and the Recorder hands it out.
QStringList& Calls() {
    static QStringList calls;
    return calls;
}

// Each call becomes one string of compact JSON, so calls of different shapes fit one D-Bus string
// list: a script "x" is kept as {"method":"evaluateScript","script":"x"}.
void Record(const QJsonObject& call) {
    Calls().append(QString::fromUtf8(QJsonDocument(call).toJson(QJsonDocument::Compact)));
}

} // namespace

class Recorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.vorlamo.FakeDesktop")
public slots:
    // The leading :: reaches the function above; without it the slot would call itself without
    // end.
    Q_SCRIPTABLE QStringList Calls() { return ::Calls(); }
};

class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    explicit PlasmaShell(bool fail) : fail_(fail) {}
public slots:
    // The script is recorded before the failure is decided, so a test can also read a script that
    // was refused.
    Q_SCRIPTABLE void evaluateScript(const QString& script) {
        Record({{"method", "evaluateScript"}, {"script", script}});
        // An error sent from the slot takes the place of its normal empty reply.
        if (fail_)
            sendErrorReply(QStringLiteral("org.kde.plasmashell.Error"),
                           QStringLiteral("Desktop scripting is locked"));
    }

private:
    bool fail_;
};

class Xfconf : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    // Every listed property starts with the same old path, so a value that was set can be told
    // from one left alone.
    Xfconf(const QStringList& properties, QString failOn) : failOn_(std::move(failOn)) {
        for (const QString& property : properties)
            values_.insert(property, QStringLiteral("/usr/share/backgrounds/old.png"));
    }
public slots:
    // The base is compared as a plain text prefix: "/a" finds "/a/b" and also "/ab", and an empty
    // base finds everything. Another channel gives an empty map, not an error.
    Q_SCRIPTABLE QVariantMap GetAllProperties(const QString& channel, const QString& base) {
        Record({{"method", "GetAllProperties"}, {"channel", channel}, {"base", base}});
        QVariantMap found;
        if (channel == QLatin1String("xfce4-desktop"))
            for (auto it = values_.cbegin(); it != values_.cend(); ++it)
                if (it.key().startsWith(base))
                    found.insert(it.key(), it.value());
        return found;
    }
    Q_SCRIPTABLE void SetProperty(const QString& channel, const QString& property,
                                  const QDBusVariant& value) {
        // The value arrives wrapped in a D-Bus variant. Its type name is recorded beside it
        // because JSON has one kind of number and would not show whether an int or a uint was
        // sent.
        const QVariant v = value.variant();
        Record({{"method", "SetProperty"},
                {"channel", channel},
                {"property", property},
                {"type", QString::fromLatin1(v.typeName())},
                {"value", QJsonValue::fromVariant(v)}});
        // The call is recorded by now, but returning here leaves the property's old value in
        // place.
        if (property == failOn_) {
            sendErrorReply(QStringLiteral("org.xfce.Xfconf.Error.PermissionDenied"),
                           QStringLiteral("Permission denied while modifying property"));
            return;
        }
        values_.insert(property, v);
    }

private:
    QVariantMap values_;
    QString failOn_;
};

// Returns 2 when no kind is given and 1 when the bus or a name cannot be had.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: fake_desktop plasma|xfconf [options]\n");
        return 2;
    }
    const QString kind = args.takeFirst();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fake_desktop: no session bus\n");
        return 1;
    }
    Recorder recorder;
    bus.registerObject(QStringLiteral("/Recorder"), &recorder,
                       QDBusConnection::ExportScriptableSlots);
    // Registering an object does not hand it over: the service is owned here and must live as long
    // as the event loop runs.
    std::unique_ptr<QObject> service;
    QString name;
    if (kind == QLatin1String("plasma")) {
        service = std::make_unique<PlasmaShell>(args.contains(QLatin1String("--fail")));
        bus.registerObject(QStringLiteral("/PlasmaShell"), service.get(),
                           QDBusConnection::ExportScriptableSlots);
        name = QStringLiteral("org.kde.plasmashell");
    } else {
        QString failOn;
        // The option and its value are taken out, so that what remains is the property list:
        // "--fail-on /a /b /c" refuses /a and starts with /b and /c.
        if (const qsizetype at = args.indexOf(QLatin1String("--fail-on")); at >= 0) {
            failOn = args.value(at + 1);
            args.remove(at, 2);
        }
        service = std::make_unique<Xfconf>(args, failOn);
        bus.registerObject(QStringLiteral("/org/xfce/Xfconf"), service.get(),
                           QDBusConnection::ExportScriptableSlots);
        name = QStringLiteral("org.xfce.Xfconf");
    }
    // The names are taken after the objects are registered, so a client that sees a name on the
    // bus finds its object there.
    if (!bus.registerService(name) ||
        !bus.registerService(QStringLiteral("org.vorlamo.FakeDesktop"))) {
        std::fprintf(stderr, "fake_desktop: cannot own %s\n", qPrintable(name));
        return 1;
    }
    std::printf("ready\n");
    // Standard output to a pipe is buffered in blocks; without the flush "ready" would stay in the
    // buffer while the event loop runs.
    std::fflush(stdout);
    return app.exec();
}

#include "fake_desktop.moc"
