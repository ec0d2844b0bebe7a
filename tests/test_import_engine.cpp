// The import engine on its own: no window, only the store, the files and its signals.
#include "picture/JpegCodec.h"
#include "platform/DirectoryListing.h"
#include "platform/DirectoryWalk.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/ImportEngine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray Jpeg(int seed) {
    QImage image(8 + seed, 8, QImage::Format_RGB888);
    image.fill(QColor::fromHsv(seed * 40 % 360, 200, 200));
    return EncodeJpeg(image, 80);
}

// A listing that gives a directory's entries in reverse name order.
class ReversedListing : public DirectoryListing {
public:
    QFileInfoList list(const QString& path) const override {
        QFileInfoList entries = ListDirectory(path);
        std::reverse(entries.begin(), entries.end());
        return entries;
    }
};

} // namespace

Q_DECLARE_METATYPE(ImportedItem)

class ImportEngineTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<QTemporaryDir> disk;
    qint32 folderId = 0;

    QString file(const QString& relative) const { return disk->filePath(relative); }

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
        QList<ImportedItem> items;
        connect(&engine, &ImportEngine::itemAdded, this, [&](const ImportedItem& item) {
            // The row is written after the item is announced.
            QVERIFY(!ReadItemRow(cat->db(), item.id));
            items << item;
        });
        QSignalSpy started(&engine, &ImportEngine::fileStarted);
        QSignalSpy finished(&engine, &ImportEngine::finished);
        QSignalSpy failed(&engine, &ImportEngine::failed);
        engine.ImportDirectory(folderId, file("Trip"));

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
        engine.ImportDirectory(folderId, file("D"));
        QCOMPARE(texts, (QStringList{"D", "b", "a"}));
    }

    // A failure ends the run with the error box's text; what came before stays.
    void failureIsReported() {
        Write(file("x/a.jpg"), Jpeg(5));
        ImportEngine engine(cat->db());
        QSignalSpy failed(&engine, &ImportEngine::failed);
        QSignalSpy finished(&engine, &ImportEngine::finished);
        engine.AddDropped(folderId, {file("x/a.jpg"), file("x/missing.jpg"), file("x/a.jpg")});
        QCOMPARE(finished.size(), 1);
        QCOMPARE(failed.size(), 1);
        QVERIFY(engine.failure());
        QCOMPARE(failed[0][0].toString(),
                 QStringLiteral("无法读取文件“%1”：文件不存在")
                     .arg(QDir::toNativeSeparators(file("x/missing.jpg"))));
        QCOMPARE(RowCount(cat->db()), 2);
    }

    // Cancel takes effect at the next file.
    void cancelStopsAtTheNextFile() {
        for (const char* name : {"c/1.jpg", "c/2.jpg", "c/3.jpg"})
            Write(file(name), Jpeg(6));
        ImportEngine engine(cat->db());
        connect(&engine, &ImportEngine::fileStarted, &engine, &ImportEngine::cancel);
        engine.AddFiles(folderId, {file("c/1.jpg"), file("c/2.jpg"), file("c/3.jpg")});
        QVERIFY(!engine.failure());
        QCOMPARE(RowCount(cat->db()), 2);
        // A new run starts afresh.
        disconnect(&engine, &ImportEngine::fileStarted, &engine, &ImportEngine::cancel);
        engine.AddFiles(folderId, {file("c/2.jpg")});
        QCOMPARE(RowCount(cat->db()), 3);
    }
};

QTEST_GUILESS_MAIN(ImportEngineTest)
#include "test_import_engine.moc"
