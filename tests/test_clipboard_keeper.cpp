// Whether the clipboard outlives the program, asked of a real X server of the
// test's own: only a clipboard manager, the owner of CLIPBOARD_MANAGER, keeps it.
#include "platform/ClipboardKeeper.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <xcb/xcb.h>

class ClipboardKeeperTest : public QObject {
    Q_OBJECT

private slots:
    void keptOnlyWhileAManagerRuns() {
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QVERIFY(!ClipboardKeptAfterExit());

        // Another program takes the manager's selection, as a clipboard manager does.
        xcb_connection_t* manager = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(manager));
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(manager)).data;
        const xcb_window_t window = xcb_generate_id(manager);
        xcb_create_window(manager, 0, window, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, 0, 0, nullptr);
        const char name[] = "CLIPBOARD_MANAGER";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            manager, xcb_intern_atom(manager, 0, std::strlen(name), name), nullptr);
        QVERIFY(atom);
        xcb_set_selection_owner(manager, window, atom->atom, XCB_CURRENT_TIME);
        std::free(atom);
        // A round trip: the server has taken the request.
        std::free(xcb_get_input_focus_reply(manager, xcb_get_input_focus(manager), nullptr));
        QVERIFY(ClipboardKeptAfterExit());

        // The manager ends: nothing keeps the clipboard any more.
        xcb_disconnect(manager);
        QTRY_VERIFY(!ClipboardKeptAfterExit());
    }
};

int main(int argc, char** argv) {
    // A display of the test's own; Xvfb tells its number when it is ready.
    QProcess xvfb;
    xvfb.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                        QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    if (!xvfb.waitForStarted() || !xvfb.waitForReadyRead(10000)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    const QByteArray display = xvfb.readAllStandardOutput().trimmed();
    qputenv("DISPLAY", ":" + display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    int result = 0;
    {
        QGuiApplication app(argc, argv);
        ClipboardKeeperTest test;
        result = QTest::qExec(&test, argc, argv);
    }
    xvfb.terminate();
    xvfb.waitForFinished();
    return result;
}

#include "test_clipboard_keeper.moc"
