// The catalogue file under faults: damaged pages of a stored picture, and a
// second program on the same file.
#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/PictureBytes.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/CommandContext.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"

#include <memory>
#include <random>

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>

namespace {

// The cipher page size of every catalogue: a fixed property of the file format.
constexpr qint64 PageSize = 16384;

QByteArray Noise(int count, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// A real JPEG that spans many pages: noise compresses badly.
QByteArray NoisyJpeg() {
    QImage image(320, 240, QImage::Format_RGB888);
    const QByteArray noise = Noise(int(image.sizeInBytes()), 5);
    for (int y = 0; y < image.height(); ++y)
        std::copy_n(noise.constData() + y * image.bytesPerLine(), image.bytesPerLine(),
                    reinterpret_cast<char*>(image.scanLine(y)));
    return EncodeJpeg(image, 95);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One byte of the file changed, as a failing disk or a stray write would.
QByteArray Flipped(QByteArray bytes, qint64 at) {
    bytes[at] = char(bytes[at] ^ 0x5A);
    return bytes;
}

// A catalogue holding one folder and, written last, one picture, so that the
// file's last page is the last page of the picture.
struct OnePicture {
    TestCatalogue cat;
    qint32 folder = 0;
    qint32 picture = 0;
    QByteArray bytes;
    QByteArray file;

    explicit OnePicture(const QByteArray& pictureBytes) : bytes(pictureBytes) {
        folder = cat.addFolder(0, QStringLiteral("folder"));
        picture = cat.addPicture(folder, QStringLiteral("picture"), bytes);
        cat.db().close();
        file = ReadFile(cat.path());
    }
    qint64 pages() const { return file.size() / PageSize; }
};

// "The stored bytes" or "damaged": what a read of the picture may give.
QString ReadOutcome(const QString& path, qint32 id, const QByteArray& stored) {
    try {
        Database db;
        db.open(path, DatabasePassword());
        const std::optional<ItemRow> row = ReadItemRow(db, id);
        if (!row)
            return QStringLiteral("row missing");
        return row->pic == stored ? QStringLiteral("stored bytes") : QStringLiteral("other bytes");
    } catch (const StoreError& e) {
        return e.text().contains(QStringLiteral("已损坏")) && e.text().contains(path)
                   ? QStringLiteral("damaged")
                   : e.text();
    }
}

QString HelperPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/catalogue_helper");
}

// A second process on the catalogue; killed (SIGKILL) when the test ends.
struct Helper {
    QProcess process;

    Helper() { process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~Helper() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    // Starts it and waits for the line that says where it is.
    bool start(const QStringList& args, const QString& awaited) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        process.start(HelperPath(), args);
        return waitFor(awaited);
    }
    bool waitFor(const QString& line) {
        while (!output.contains(line + QLatin1Char('\n'))) {
            if (!process.waitForReadyRead(20000)) {
                output += QString::fromUtf8(process.readAllStandardOutput());
                return output.contains(line + QLatin1Char('\n'));
            }
            output += QString::fromUtf8(process.readAllStandardOutput());
        }
        return true;
    }
    QString output;
};

} // namespace

class StoreFaultsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        QVERIFY2(QFile::exists(HelperPath()), qPrintable(HelperPath()));
    }
    void init() { Prompts::TakeShown(); }

    // Whichever page of the file is damaged, a read of the picture gives its
    // stored bytes or the "damaged" error, never other bytes; damage to the
    // picture's last page (the file's last) fails the read.
    void damagedPagesNeverReadAsOtherBytes() {
        OnePicture one(Noise(9 * int(PageSize) + 1234, 1));
        QVERIFY(one.pages() >= 10);
        const QString path = one.cat.path();
        for (qint64 page = 1; page < one.pages(); ++page) {
            QVERIFY(WriteFile(path, Flipped(one.file, page * PageSize + 200)));
            const QString outcome = ReadOutcome(path, one.picture, one.bytes);
            QVERIFY2(outcome == QLatin1String("stored bytes") ||
                         outcome == QLatin1String("damaged"),
                     qPrintable(QStringLiteral("page %1: %2").arg(page + 1).arg(outcome)));
        }
        const qint64 last = (one.pages() - 1) * PageSize;
        // Ciphertext, the page's IV and its HMAC; the reserve's last 12 bytes are padding.
        for (qint64 at : {qint64(0), PageSize / 2, PageSize - 48, PageSize - 20}) {
            QVERIFY(WriteFile(path, Flipped(one.file, last + at)));
            QCOMPARE(ReadOutcome(path, one.picture, one.bytes), QStringLiteral("damaged"));
        }
    }

    // After a failed read the connection still serves the rest of the
    // catalogue, and the damaged picture fails again rather than coming back
    // from a cache as zeros. Inside a caller's transaction it fails the same way.
    void damagedPictureFailsEveryTime() {
        OnePicture one(Noise(3 * int(PageSize), 2));
        QVERIFY(WriteFile(one.cat.path(), Flipped(one.file, one.file.size() - PageSize / 2)));
        Database db;
        db.open(one.cat.path(), DatabasePassword());
        for (int round = 0; round < 2; ++round) {
            QVERIFY_THROWS_EXCEPTION(StoreError, ReadItemRow(db, one.picture));
            QCOMPARE(ReadItemRow(db, one.folder)->fname, QStringLiteral("folder"));
            QCOMPARE(CountItems(db, CountKind::Pictures), 1);
        }
        Execute(db, "BEGIN");
        QVERIFY_THROWS_EXCEPTION(StoreError, ReadItemRow(db, one.picture));
        Execute(db, "ROLLBACK");
        QCOMPARE(ReadItemRow(db, one.folder)->fname, QStringLiteral("folder"));
        // Any statement that reads the bytes, not only the row read of the viewer.
        Statement pic(db, "SELECT Pic FROM PData WHERE ID = ?");
        pic.bind(1, one.picture);
        QVERIFY(pic.step());
        QVERIFY_THROWS_EXCEPTION(StoreError, pic.bytes(0));
        // Nor does Save as write a damaged picture out as whole.
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY_THROWS_EXCEPTION(StoreError, CopyPictureBytes(db, one.picture, out));
    }

    // A long note spans pages as a picture does; its last page is checked too.
    void damagedNoteFails() {
        TestCatalogue cat;
        ItemRow folder;
        folder.id = 1;
        folder.fname = QStringLiteral("folder");
        folder.folder = ikFolder;
        folder.note = QString(int(PageSize), QChar(0x6CE8)); // three bytes each in UTF-8
        cat.add(folder);
        cat.db().close();
        const QByteArray file = ReadFile(cat.path());
        QVERIFY(WriteFile(cat.path(), Flipped(file, file.size() - PageSize / 2)));
        Database db;
        db.open(cat.path(), DatabasePassword());
        QVERIFY_THROWS_EXCEPTION(StoreError, ReadItemRow(db, 1));
    }

    // Selecting the picture shows the error box instead of a picture with a grey band.
    void showingADamagedPictureSaysSo() {
        OnePicture one(NoisyJpeg());
        QVERIFY(one.pages() >= 4);
        QVERIFY(WriteFile(one.cat.path(), Flipped(one.file, one.file.size() - PageSize / 2)));
        MainWindow form(one.cat.path());
        QVERIFY(form.start());
        QVERIFY(Prompts::TakeShown().isEmpty());
        form.select(form.node(QStringLiteral("picture")));
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.first().text.contains(QStringLiteral("已损坏")),
                 qPrintable(shown.first().text));
        QVERIFY(form.Image1()->picture().isNull());
    }

    void secondCopyEnds_data() {
        QTest::addColumn<QString>("how"); // how the second copy reaches the file
        QTest::newRow("same path") << "";
        QTest::newRow("through a link") << "link";
        QTest::newRow("read-only file") << "immutable file";
        QTest::newRow("read-only directory") << "immutable directory";
    }

    // A copy of the program that starts on a catalogue another copy has open
    // is told so, naming the file, and ends without loading anything; other
    // readers still read the file. Once the first copy is killed, the next start works.
    void secondCopyEnds() {
        QFETCH(QString, how);
        TestCatalogue cat;
        cat.addPicture(cat.addFolder(0, QStringLiteral("folder")), QStringLiteral("picture"));
        QString path = cat.path();
        if (how == QLatin1String("link")) {
            path = cat.dirPath() + QStringLiteral("/link.mdb");
            QVERIFY(QFile::link(cat.path(), path));
        }
        // The immutable attribute stands in for read-only permissions, which do not stop root.
        const QString immutable = how == QLatin1String("immutable file")        ? cat.path()
                                  : how == QLatin1String("immutable directory") ? cat.dirPath()
                                                                                : QString();
        if (!immutable.isEmpty()) {
            cat.db().close();
            if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), immutable}) != 0)
                QSKIP("chattr +i is not available here");
        }
        auto unlock = qScopeGuard([&] {
            if (!immutable.isEmpty())
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), immutable});
        });

        auto first = std::make_unique<Helper>();
        QVERIFY2(first->start({QStringLiteral("program"), cat.path()}, QStringLiteral("running")),
                 qPrintable(first->output));
        {
            MainWindow second(path);
            QVERIFY(!second.create());
            const QList<Prompts::Shown> shown = Prompts::TakeShown();
            QCOMPARE(shown.size(), 1);
            QCOMPARE(shown.first().caption, QStringLiteral("Vorlamo"));
            QVERIFY2(shown.first().text.contains(QStringLiteral("“%1”").arg(path)),
                     qPrintable(shown.first().text));
            QVERIFY(shown.first().text.contains(QStringLiteral("另一个正在运行的本程序")));
            QCOMPARE(TopLevelCount(second.TreeView1()), 0);
            QVERIFY(!second.context().store->isOpen());
        }
        {
            Database reader;
            reader.open(path, DatabasePassword());
            QCOMPARE(CountItems(reader, CountKind::Pictures), 1);
        }

        first->process.kill(); // SIGKILL: nothing of the first copy runs again
        QVERIFY(first->process.waitForFinished());
        QCOMPARE(first->process.exitStatus(), QProcess::CrashExit);
        first.reset();
        MainWindow next(path);
        QVERIFY(next.create());
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(TopLevelCount(next.TreeView1()), 1);
    }

    // The other way round: the second program is a process of its own, and it ends.
    void secondProcessEnds() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("folder"));
        MainWindow first(cat.path());
        QVERIFY(first.create());
        Helper second;
        QVERIFY2(second.start({QStringLiteral("program"), cat.path()}, QStringLiteral("ended")),
                 qPrintable(second.output));
        QVERIFY(second.process.waitForFinished());
        QCOMPARE(second.process.exitCode(), 0);
        QVERIFY2(
            second.output.startsWith(
                QStringLiteral("shown\tVorlamo\t数据库文件“%1”已经被另一个正在运行的本程序打开")
                    .arg(cat.path())),
            qPrintable(second.output));
        QVERIFY(!second.output.contains(QStringLiteral("running")));
        // Closing the first copy frees the catalogue at once.
        first.form().FormDestroy();
        Helper third;
        QVERIFY2(third.start({QStringLiteral("program"), cat.path()}, QStringLiteral("running")),
                 qPrintable(third.output));
    }

    // Started while another program writes, the program waits for the write
    // instead of opening an empty window over "database is locked".
    void startWaitsForAWriteElsewhere() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("folder"));
        Helper writer;
        QVERIFY2(writer.start({QStringLiteral("write"), cat.path(), QStringLiteral("800")},
                              QStringLiteral("holding")),
                 qPrintable(writer.output));
        MainWindow form(cat.path());
        QVERIFY(form.create());
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QVERIFY2(shown.isEmpty(), qPrintable(shown.value(0).text));
        QCOMPARE(TopLevelCount(form.TreeView1()), 2);
        QVERIFY(writer.process.waitForFinished());
        QCOMPARE(writer.process.exitCode(), 0);
    }
};

QTEST_MAIN(StoreFaultsTest)
#include "test_store_faults.moc"
