// Pictures opened with the program from the file manager: a later start on a
// catalogue that a running window holds hands its files to that window, and
// files that find no selected folder go to the folder the last import went
// to, else to one the person picks.
#include "app/OtherStarts.h"
#include "catalogue/CatalogueItems.h"
#include "store/CatalogueLock.h"
#include "store/Database.h"
#include "store/ImportFolder.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/ImportFolderDialog.h"
#include "ui/Prompts.h"

#include <cstring>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QTest>
#include <QTreeView>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QString ChooseCaption = QStringLiteral("选择导入的目录");

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The pictures' rows: parent and note (the path they came from), by ID.
QList<QPair<qint32, QString>> Pictures(Database& db) {
    QList<QPair<qint32, QString>> rows;
    Statement select(db, "SELECT PID, Note FROM PData WHERE Folder = 0 ORDER BY ID");
    while (select.step())
        rows.append({qint32(select.integer(0)), select.text(1)});
    return rows;
}

QByteArray Path(const QTemporaryDir& dir, const char* name) {
    return QFile::encodeName(dir.filePath(QString::fromLatin1(name)));
}

// A picture directory with a few files to import.
struct Disk {
    Disk() {
        Write(dir.filePath(QStringLiteral("one.jpg")), "one");
        Write(dir.filePath(QStringLiteral("two.bmp")), "BMtwo");
        Write(dir.filePath(QStringLiteral("three.jpg")), "three");
        Write(dir.filePath(QStringLiteral("notes.txt")), "not a picture");
    }
    QByteArray path(const char* name) const { return Path(dir, name); }
    QTemporaryDir dir;
};

// A message as a later start writes it: tag, count, then length and bytes.
QByteArray Message(const QList<QByteArray>& files, const char* tag = "VLH1") {
    QByteArray message(tag);
    const auto put = [&message](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        message.append(bytes, 4);
    };
    put(quint32(files.size()));
    for (const QByteArray& file : files) {
        put(quint32(file.size()));
        message += file;
    }
    return message;
}

} // namespace

class OpenWithTest : public QObject {
    Q_OBJECT

    // Sockets of the test's own, apart from the user's.
    QTemporaryDir runtime_;

private slots:
    void initTestCase() {
        QVERIFY(runtime_.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime_.path()));
        Prompts::SetUnattended(true);
    }
    void init() { Prompts::TakeShown(); }

    // The built program, started as the file manager starts it, against a
    // window that holds the catalogue: it hands its files over (relative
    // names resolved where it was started) and ends at once; without files it
    // brings the window to the front. Either way it shows nothing: the
    // refusal box would keep it waiting for a click that never comes.
    void aLaterStartHandsItsFilesToTheRunningWindow() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("F"));
        Disk disk;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        QVERIFY(ServeOtherStarts(form.form(), cat.path()));
        const Node folder = form.node(QStringLiteral("F"));
        form.select(folder);

        const auto run = [&](const QStringList& files) {
            QProcess later;
            later.setWorkingDirectory(disk.dir.path());
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            later.setProcessEnvironment(env);
            later.start(QStringLiteral(VORLAMO_PROGRAM),
                        QStringList{QStringLiteral("--catalogue"), cat.path()} + files);
            QVERIFY(later.waitForStarted());
            // The window must go on answering meanwhile: no blocking wait here.
            QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, 30000);
            QCOMPARE(later.exitStatus(), QProcess::NormalExit);
            QCOMPARE(later.exitCode(), 0);
        };

        run({QStringLiteral("one.jpg"), disk.dir.filePath(QStringLiteral("two.bmp")),
             QStringLiteral("notes.txt")});
        QTRY_COMPARE(Texts(folder), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
        form.waitForWork();
        const qint32 f = folder.id();
        QCOMPARE(Pictures(cat.db()), (QList<QPair<qint32, QString>>{
                                         {f, disk.dir.filePath(QStringLiteral("one.jpg"))},
                                         {f, disk.dir.filePath(QStringLiteral("two.bmp"))}}));

        form.form().showMinimized();
        QVERIFY(form.form().isMinimized());
        run({});
        QTRY_VERIFY(!form.form().isMinimized());
        QCOMPARE(Pictures(cat.db()).size(), 2);
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // Nothing answers for a catalogue held by a copy that does not listen, or
    // at a socket left by one that crashed: the start goes on to the refusal.
    // The next copy to hold the catalogue removes that socket and listens,
    // reachable by its owner only.
    void aStaleSocketIsNoAnswerAndMakesWay() {
        TestCatalogue cat;
        CatalogueLock held;
        QVERIFY(held.acquire(ResolveCataloguePath(cat.path())));
        QVERIFY(!HandToRunningCopy(cat.path(), {}));

        const QByteArray name = QFile::encodeName(OtherStartsSocket(cat.path()));
        QVERIFY(name.startsWith(QFile::encodeName(runtime_.path())));
        const int left = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        QVERIFY(size_t(name.size()) < sizeof address.sun_path);
        std::memcpy(address.sun_path, name.constData(), name.size());
        QCOMPARE(::bind(left, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(left, 1), 0);
        ::close(left);
        QVERIFY(!HandToRunningCopy(cat.path(), {QByteArrayLiteral("/a.jpg")}));

        OtherStarts starts;
        QVERIFY(starts.listen(cat.path()));
        struct stat made {};
        QCOMPARE(::lstat(name.constData(), &made), 0);
        QVERIFY(S_ISSOCK(made.st_mode));
        QCOMPARE(made.st_mode & 077, 0u);
        QCOMPARE(made.st_uid, ::geteuid());

        // Another catalogue meets at another socket.
        TestCatalogue other;
        QVERIFY(OtherStartsSocket(other.path()) != OtherStartsSocket(cat.path()));
    }

    // What the running window takes from the socket: whole messages of
    // absolute paths only, while it takes files; anything else is dropped
    // unanswered.
    void messages_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<bool>("closing");
        const QList<QByteArray> two{"/p/one.jpg", "/p/\xc4\xe3.bmp"};
        QTest::newRow("files") << Message(two) << true << two << false;
        QTest::newRow("window closing") << Message(two) << false << QList<QByteArray>{} << true;
        QTest::newRow("window only") << Message({}) << true << QList<QByteArray>{} << false;
        QTest::newRow("relative path")
            << Message({"one.jpg"}) << false << QList<QByteArray>{} << false;
        QTest::newRow("empty path") << Message({""}) << false << QList<QByteArray>{} << false;
        QTest::newRow("nul in a path")
            << Message({QByteArray("/a\0b", 4)}) << false << QList<QByteArray>{} << false;
        QTest::newRow("other tag") << Message(two, "XXXX") << false << QList<QByteArray>{} << false;
        QTest::newRow("bytes after it")
            << Message(two) + "x" << false << QList<QByteArray>{} << false;
        QByteArray many = Message({});
        qToBigEndian(quint32(0xffffffff), many.data() + 4);
        QTest::newRow("too many files") << many << false << QList<QByteArray>{} << false;
        QByteArray longPath = Message({"/a"});
        qToBigEndian(quint32(0x7fffffff), longPath.data() + 8);
        QTest::newRow("too long a path") << longPath << false << QList<QByteArray>{} << false;
    }
    void messages() {
        QFETCH(QByteArray, message);
        QFETCH(bool, taken);
        QFETCH(QList<QByteArray>, files);
        QFETCH(bool, closing);
        TestCatalogue cat;
        OtherStarts starts;
        starts.taking = [closing] { return !closing; };
        QVERIFY(starts.listen(cat.path()));
        QSignalSpy handed(&starts, &OtherStarts::handed);
        QLocalSocket peer;
        peer.connectToServer(starts.socketPath());
        QVERIFY(peer.waitForConnected(5000));
        // In two pieces: a message may come in any number of reads.
        peer.write(message.left(5));
        peer.flush();
        QTest::qWait(20);
        peer.write(message.mid(5));
        peer.flush();
        QTRY_VERIFY(peer.state() == QLocalSocket::UnconnectedState || peer.bytesAvailable() > 0);
        QCOMPARE(peer.readAll(), taken ? QByteArray("T") : QByteArray());
        QCOMPARE(handed.size(), taken ? 1 : 0);
        if (taken)
            QCOMPARE(handed.first().first().value<QList<QByteArray>>(), files);
    }

    // Without a selected folder, as at a fresh start: the folder the last
    // import went to, kept in the catalogue, takes the files and becomes
    // selected.
    void withoutASelectionTheLastImportsFolderTakesThem() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("E"));
        const qint32 f = cat.addFolder(0, QStringLiteral("F"));
        Disk disk;
        {
            MainWindow form(cat.path());
            QVERIFY(form.start());
            form.select(form.node(QStringLiteral("F")));
            form.form().OpenFiles({disk.path("one.jpg")});
            QTRY_COMPARE(Pictures(cat.db()).size(), 1);
            form.waitForWork();
            form.select(nullptr);
            form.form().OpenFiles({disk.path("two.bmp")});
            QTRY_COMPARE(Pictures(cat.db()).size(), 2);
            form.waitForWork();
            QCOMPARE(form.selected(), form.node(QStringLiteral("F")));
        }
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.form().OpenFiles({disk.path("three.jpg")});
        QTRY_COMPARE(Pictures(cat.db()).size(), 3);
        form.waitForWork();
        for (const auto& [parent, note] : Pictures(cat.db()))
            QCOMPARE(parent, f);
        QCOMPARE(form.selected(), form.node(QStringLiteral("F")));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // The kept folder goes with its row, also when its ID is given again to a
    // new folder: the person is asked, and Cancel imports nothing.
    void aDeletedFolderIsNotKeptAndCancelImportsNothing() {
        TestCatalogue cat;
        const qint32 f = cat.addFolder(0, QStringLiteral("F"));
        Disk disk;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(form.node(QStringLiteral("F")));
        form.form().OpenFiles({disk.path("one.jpg")});
        QTRY_COMPARE(Pictures(cat.db()).size(), 1);
        form.waitForWork();
        QCOMPARE(ReadImportFolder(cat.db()), f);

        Answers::Yes();
        form.trigger("DelMenu");
        QCOMPARE(ReadImportFolder(cat.db()), 0);
        const qint32 again =
            form.catalogue().items().newFolder(CatalogueItems::Root, QStringLiteral("G"));
        QCOMPARE(again, f);
        form.select(nullptr);
        Prompts::TakeShown();
        Answers::Cancel();
        form.form().OpenFiles({disk.path("two.bmp")});
        QTRY_COMPARE(Prompts::PendingAnswers(), 0);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, ChooseCaption);
        QVERIFY(Pictures(cat.db()).isEmpty());
        QVERIFY(!form.selected());
    }

    // A kept folder inside a locked one is reached through the gate: after the
    // password it takes the files; refused, the person is asked instead.
    void aKeptFolderBehindALockAsksItsPassword_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("taken");
        QTest::newRow("right password") << QStringLiteral("pw") << true;
        QTest::newRow("wrong password") << QStringLiteral("no") << false;
    }
    void aKeptFolderBehindALockAsksItsPassword() {
        QFETCH(QString, password);
        QFETCH(bool, taken);
        TestCatalogue cat;
        const qint32 box = cat.addFolder(0, QStringLiteral("Box"), ikLockedFolder,
                                         MakeStoredPassword(QStringLiteral("pw")));
        const qint32 inner = cat.addFolder(box, QStringLiteral("Inner"));
        KeepImportFolder(cat.db(), inner);
        Disk disk;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        Answers::Passwords({password}, {"Edit1"});
        if (!taken)
            Answers::Cancel();
        form.form().OpenFiles({disk.path("one.jpg")});
        QTRY_COMPARE(Prompts::PendingAnswers(), 0);
        form.waitForWork();
        if (taken) {
            QTRY_COMPARE(Pictures(cat.db()).size(), 1);
            QCOMPARE(Pictures(cat.db()).first().first, inner);
            QCOMPARE(form.selected(), form.node(QStringLiteral("Inner")));
        } else {
            const QList<Prompts::Shown> shown = Prompts::TakeShown();
            QVERIFY(!shown.isEmpty());
            QCOMPARE(shown.last().caption, ChooseCaption);
            QVERIFY(Pictures(cat.db()).isEmpty());
        }
    }

    // A catalogue without a folder offers nothing to pick: the drop's warning.
    void withoutAnyFolderThePersonIsToldOne() {
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("loose"));
        Disk disk;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.form().OpenFiles({disk.path("one.jpg")});
        QList<Prompts::Shown> shown;
        QTRY_VERIFY((shown += Prompts::TakeShown(), !shown.isEmpty()));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Warning"));
        QCOMPARE(shown.first().text, QStringLiteral("必须先选择一个目录,以便添加图片!"));
        QCOMPARE(Pictures(cat.db()).size(), 1);
    }

    // The dialog shows folders only; a locked folder opens in it through the
    // gate. The folder chosen takes the files, becomes selected and is kept.
    void thePersonPicksTheFolder_data() {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("opens");
        QTest::newRow("right password") << QStringLiteral("pw") << true;
        QTest::newRow("wrong password") << QStringLiteral("no") << false;
    }
    void thePersonPicksTheFolder() {
        QFETCH(QString, password);
        QFETCH(bool, opens);
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("loose"));
        const qint32 box = cat.addFolder(0, QStringLiteral("Box"), ikLockedFolder,
                                         MakeStoredPassword(QStringLiteral("pw")));
        const qint32 inner = cat.addFolder(box, QStringLiteral("Inner"));
        cat.addPicture(box, QStringLiteral("inside"));
        Disk disk;
        MainWindow form(cat.path());
        QVERIFY(form.start());

        QStringList topLevel;
        bool expanded = false;
        Prompts::AnswerNext([&](QDialog& dialog) {
            auto& choose = static_cast<TImportFolderDialog&>(dialog);
            QAbstractItemModel* model = choose.FolderTree->model();
            for (int row = 0; row < model->rowCount(); ++row)
                topLevel << model->index(row, 0).data().toString();
            choose.FolderTree->expand(choose.indexOf(box));
            expanded = choose.FolderTree->isExpanded(choose.indexOf(box));
            if (!expanded)
                return int(QDialog::Rejected);
            choose.FolderTree->setCurrentIndex(choose.indexOf(inner));
            return int(QDialog::Accepted);
        });
        Answers::Passwords({password}, {"Edit1"});
        form.form().OpenFiles({disk.path("one.jpg")});
        QTRY_COMPARE(Prompts::PendingAnswers(), 0);
        form.waitForWork();
        QCOMPARE(topLevel, QStringList{QStringLiteral("Box")});
        QCOMPARE(expanded, opens);
        if (opens) {
            QTRY_COMPARE(Pictures(cat.db()).size(), 3);
            QCOMPARE(Pictures(cat.db()).last().first, inner);
            QCOMPARE(form.selected(), form.node(QStringLiteral("Inner")));
            QCOMPARE(ReadImportFolder(cat.db()), inner);
        } else {
            QCOMPARE(Pictures(cat.db()).size(), 2);
            QCOMPARE(ReadImportFolder(cat.db()), 0);
        }
    }
};

QTEST_MAIN(OpenWithTest)
#include "test_open_with.moc"
