// The import engine on its own: no window, only the store, the files and its signals.
#include "catalogue/ImportEngine.h"
#include "picture/JpegCodec.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectoryWalk.h"
#include "store/Statement.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"

#include <cerrno>
#include <cstring>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Jpeg(int seed) {
    return Pictures::FlatJpeg({8 + seed, 8}, QColor::fromHsv(seed * 40 % 360, 200, 200));
}

// A listing that gives a directory's entries in reverse name order.
class ReversedListing : public DirectoryListing {
public:
    std::vector<DirectoryEntry> list(const QByteArray& path,
                                     const QString& pathText) const override {
        std::vector<DirectoryEntry> entries = ListDirectory(path, pathText);
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
};

// The pictures another connection sees in the file: committed rows only.
int CommittedPictures(Database& other) {
    Statement count(other, "SELECT count(*) FROM PData WHERE Folder = 0");
    count.step();
    return int(count.integer(0));
}

enum class Ending { Failure, Cancel };

} // namespace

Q_DECLARE_METATYPE(ImportedItem)
Q_DECLARE_METATYPE(Ending)

class ImportEngineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<QTemporaryDir> disk;
    qint32 folderId = 0;

    QString file(const QString& relative) const { return disk->filePath(relative); }
    QByteArray bytesOf(const QString& relative) const { return QFile::encodeName(file(relative)); }

    // A second connection, as a crash would leave the file: committed rows only.
    std::unique_ptr<Database> otherConnection() {
        auto other = std::make_unique<Database>();
        other->open(cat->path(), DatabasePassword());
        return other;
    }

private slots:
    void init() {
        cat = std::make_unique<TestCatalogue>();
        disk = std::make_unique<QTemporaryDir>();
        folderId = cat->addFolder(0, QStringLiteral("F"));
    }

    // Items come out in the order their rows go in: a folder for the directory
    // with pictures of its own, its files, then its subdirectories.
    void directoryInOrder() {
        Write(file("Trip/b.jpg"), Jpeg(1));
        Write(file("Trip/a.BMP"), "stored as it is");
        Write(file("Trip/notes.txt"), "no picture");
        Write(file("Trip/sub/c.jpg"), Jpeg(2));
        ImportEngine engine(cat->db());
        engine.setLookInterval(0);
        QList<ImportedItem> items;
        connect(&engine, &ImportEngine::itemAdded, this, [&](const ImportedItem& item) {
            // The row is written before the item is announced: a failed
            // write never leaves a node.
            QVERIFY(ReadItemRow(cat->db(), item.id));
            items << item;
        });
        QSignalSpy started(&engine, &ImportEngine::fileStarted);
        QSignalSpy finished(&engine, &ImportEngine::finished);
        QSignalSpy failed(&engine, &ImportEngine::failed);
        engine.importDirectory(folderId, file("Trip"));

        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 0);
        QVERIFY(!engine.failure());
        QStringList texts;
        for (const ImportedItem& item : items)
            texts << item.text;
        QCOMPARE(texts, (QStringList{"Trip", "a", "b", "sub", "c"}));
        QCOMPARE(items[0].parentId, folderId);
        QCOMPARE(items[0].kind, ikFolder);
        QCOMPARE(items[1].parentId, items[0].id);
        QCOMPARE(items[4].parentId, items[3].id);
        QCOMPARE(started.size(), 3);
        QCOMPARE(started[0][0].toString(), QStringLiteral("a.BMP"));
        for (const ImportedItem& item : items) {
            const auto row = ReadItemRow(cat->db(), item.id);
            QVERIFY(row);
            QCOMPARE(row->pid, item.parentId);
            QCOMPARE(row->fname, item.name);
            QCOMPARE(row->folder, item.kind);
        }
        QCOMPARE(ReadItemRow(cat->db(), items[1].id)->pic, QByteArray("stored as it is"));
        QCOMPARE(ReadItemRow(cat->db(), items[1].id)->note, QStringLiteral("a.BMP"));
    }

    // The listing is the platform's, and a test or another system can give its own.
    void listingIsReplaceable() {
        Write(file("D/a.jpg"), Jpeg(3));
        Write(file("D/b.jpg"), Jpeg(4));
        ReversedListing reversed;
        ImportEngine engine(cat->db(), reversed);
        QStringList texts;
        connect(&engine, &ImportEngine::itemAdded, this,
                [&](const ImportedItem& item) { texts << item.text; });
        engine.importDirectory(folderId, file("D"));
        QCOMPARE(texts, (QStringList{"D", "b", "a"}));
    }

    // A failure ends the run with the error box's text; what came before stays.
    void failureIsReported() {
        Write(file("x/a.jpg"), Jpeg(5));
        ImportEngine engine(cat->db());
        QSignalSpy failed(&engine, &ImportEngine::failed);
        QSignalSpy finished(&engine, &ImportEngine::finished);
        engine.addDropped(folderId, {QFile::encodeName(file("x/a.jpg")),
                                     QFile::encodeName(file("x/missing.jpg")),
                                     QFile::encodeName(file("x/a.jpg"))});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 1);
        QVERIFY(engine.failure());
        QCOMPARE(failed[0][0].toString(), QStringLiteral("无法读取文件“%1”：文件不存在（%2）")
                                              .arg(QDir::toNativeSeparators(file("x/missing.jpg")),
                                                   QString::fromLocal8Bit(std::strerror(ENOENT))));
        QCOMPARE(RowCount(cat->db()), 2);
    }

    // Cancel takes effect at the next file.
    void cancelStopsAtTheNextFile() {
        for (const char* name : {"c/1.jpg", "c/2.jpg", "c/3.jpg"})
            Write(file(name), Jpeg(6));
        ImportEngine engine(cat->db());
        connect(&engine, &ImportEngine::itemAdded, &engine, &ImportEngine::cancel);
        engine.addFiles(folderId, {file("c/1.jpg"), file("c/2.jpg"), file("c/3.jpg")});
        QVERIFY(!engine.failure());
        QCOMPARE(RowCount(cat->db()), 2);
        // A new run starts afresh.
        disconnect(&engine, &ImportEngine::itemAdded, &engine, &ImportEngine::cancel);
        engine.addFiles(folderId, {file("c/2.jpg")});
        QCOMPARE(RowCount(cat->db()), 3);
    }

    // Rows go into the file in groups: a group is committed once it holds
    // its bytes bound or its time bound is up, and whatever is open at the
    // end; by finished() every reported item is in the file.
    void groupedCommits_data() {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QList<int>>("seenAtEachItem");
        const qint64 hour = 3600 * 1000;
        const qint64 huge = qint64(1) << 40;
        QTest::newRow("bytes bound: three files a group")
            << hour << qint64(2500) << QList<int>{0, 0, 0, 3, 3};
        QTest::newRow("time bound passed at once: each its own group")
            << qint64(0) << huge << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("no bound reached: one group at the end")
            << hour << huge << QList<int>{0, 0, 0, 0, 0};
    }
    void groupedCommits() {
        QFETCH(qint64, milliseconds);
        QFETCH(qint64, bytes);
        QFETCH(QList<int>, seenAtEachItem);
        QStringList paths;
        for (int i = 0; i < 5; ++i) {
            paths << file(QStringLiteral("g/%1.jpg").arg(i));
            Write(paths.last(), QByteArray(1000, char('a' + i)));
        }
        const auto other = otherConnection();
        ImportEngine engine(cat->db());
        engine.setGroupBounds({milliseconds, bytes});
        QList<int> seen;
        int atFinished = -1;
        connect(&engine, &ImportEngine::itemAdded, this,
                [&](const ImportedItem&) { seen << CommittedPictures(*other); });
        connect(&engine, &ImportEngine::finished, this,
                [&] { atFinished = CommittedPictures(*other); });
        engine.addFiles(folderId, paths);
        QVERIFY(!engine.failure());
        QCOMPARE(seen, seenAtEachItem);
        QCOMPARE(atFinished, 5);
    }

    // A failure or Cancel half-way: what was written before is in the file
    // by the time the failure is reported and the run ends.
    void endingCommitsWhatStands_data() {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("a file that cannot be read") << Ending::Failure;
        QTest::newRow("Cancel") << Ending::Cancel;
    }
    void endingCommitsWhatStands() {
        QFETCH(Ending, ending);
        Write(file("e/a.jpg"), Jpeg(7));
        Write(file("e/b.jpg"), Jpeg(8));
        Write(file("e/d.jpg"), Jpeg(9));
        const auto other = otherConnection();
        ImportEngine engine(cat->db());
        engine.setGroupBounds({3600 * 1000, qint64(1) << 40});
        int atFailed = -1, atFinished = -1, added = 0;
        connect(&engine, &ImportEngine::itemAdded, this, [&] {
            if (++added == 2 && ending == Ending::Cancel)
                engine.cancel();
        });
        connect(&engine, &ImportEngine::failed, this,
                [&] { atFailed = CommittedPictures(*other); });
        connect(&engine, &ImportEngine::finished, this,
                [&] { atFinished = CommittedPictures(*other); });
        QSignalSpy withdrawn(&engine, &ImportEngine::itemsWithdrawn);
        engine.addDropped(folderId, {bytesOf("e/a.jpg"), bytesOf("e/b.jpg"),
                                     bytesOf("e/missing.jpg"), bytesOf("e/d.jpg")});
        QCOMPARE(added, 2);
        QCOMPARE(atFailed, ending == Ending::Failure ? 2 : -1);
        QCOMPARE(atFinished, 2);
        QCOMPARE(withdrawn.size(), 0);
    }

    // A group whose commit fails (another reader keeps the commit waiting)
    // takes back exactly its own items, the last first; groups committed
    // before stay, and the error names the group's first picture file.
    void failedCommitWithdrawsItsGroup_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QStringList>("withdrawnTexts");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("lostAfterFirst");
        QTest::newRow("one picture a group")
            << qint64(1) << QStringList{"b"} << "b.jpg" << QString();
        QTest::newRow("folder and pictures in one group")
            << (qint64(1) << 40) << QStringList{"c", "b", "a", "d"} << "a.jpg"
            << "及其后的 3 个项目";
    }
    void failedCommitWithdrawsItsGroup() {
        QFETCH(qint64, bytes);
        QFETCH(QStringList, withdrawnTexts);
        QFETCH(QString, first);
        QFETCH(QString, lostAfterFirst);
        Write(file("d/a.jpg"), Jpeg(10));
        Write(file("d/b.jpg"), Jpeg(11));
        Write(file("d/c.jpg"), Jpeg(12));
        const int rowsBefore = RowCount(cat->db());
        // The commit waits this long for the reader before it fails.
        sqlite3_busy_timeout(cat->db().handle(), 100);
        const auto other = otherConnection();
        ImportEngine engine(cat->db());
        engine.setGroupBounds({3600 * 1000, bytes});
        QHash<qint32, QString> texts;
        connect(&engine, &ImportEngine::itemAdded, this, [&](const ImportedItem& item) {
            texts.insert(item.id, item.text);
            // A read inside a transaction holds the file's shared lock.
            if (item.text == QLatin1String("b")) {
                Execute(*other, "BEGIN");
                CommittedPictures(*other);
            }
        });
        QList<qint32> withdrawn;
        connect(&engine, &ImportEngine::itemsWithdrawn, this,
                [&](const QList<qint32>& ids) { withdrawn << ids; });
        QSignalSpy failed(&engine, &ImportEngine::failed);
        engine.importDirectory(folderId, file("d"));
        Execute(*other, "COMMIT");

        QStringList withdrawnAs;
        for (const qint32 id : withdrawn) {
            withdrawnAs << texts.value(id);
            QVERIFY(!ReadItemRow(cat->db(), id));
        }
        QCOMPARE(withdrawnAs, withdrawnTexts);
        QCOMPARE(failed.size(), 1);
        const QString text = failed[0][0].toString();
        const QString named =
            QStringLiteral("无法把文件“%1”%2存入图片库：")
                .arg(QDir::toNativeSeparators(file("d/" + first)), lostAfterFirst);
        QVERIFY2(text.startsWith(named), qPrintable(text));
        // Every item reported and not withdrawn is in the file.
        QCOMPARE(RowCount(cat->db()), rowsBefore + texts.size() - withdrawn.size());
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            QCOMPARE(bool(ReadItemRow(cat->db(), it.key())), !withdrawn.contains(it.key()));
    }

    // The file is reported at the run's looks: at the first file and then
    // once the interval is up, not for every file. The run lets no event
    // through: it runs on a worker, and nothing may re-enter the store inside it.
    void reportsFilesByInterval() {
        QStringList paths;
        for (int i = 0; i < 4; ++i) {
            paths << file(QStringLiteral("l/%1.jpg").arg(i));
            Write(paths.last(), Jpeg(i));
        }
        ImportEngine engine(cat->db());
        engine.setLookInterval(3600 * 1000);
        QSignalSpy started(&engine, &ImportEngine::fileStarted);
        int delivered = 0;
        QTimer::singleShot(0, this, [&] { ++delivered; });
        connect(&engine, &ImportEngine::itemAdded, this, [&] {
            QMetaObject::invokeMethod(
                this, [&] { ++delivered; }, Qt::QueuedConnection);
        });
        engine.addFiles(folderId, paths);
        QCOMPARE(started.size(), 1);
        QCOMPARE(started[0][0].toString(), QStringLiteral("0.jpg"));
        QCOMPARE(delivered, 0);
        QCoreApplication::processEvents();
        QCOMPARE(delivered, 5);

        engine.setLookInterval(0);
        started.clear();
        engine.addFiles(folderId, paths);
        QCOMPARE(started.size(), 4);
    }
};

QTEST_GUILESS_MAIN(ImportEngineTest)
#include "test_import_engine.moc"
