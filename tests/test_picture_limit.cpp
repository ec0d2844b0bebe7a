// One size limit for stored pictures, whichever way a picture comes in: a
// file above it is refused with its name and the limit, and the rows stay as
// they were. The program's connection gets a low length limit so that the
// files stay small.
#include "picture/JpegCodec.h"
#include "store/PictureRows.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/CommandContext.h"
#include "ui/Prompts.h"

#include <memory>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>

namespace {

// SQLite's length limit on the program's connection: rows up to 64 KiB of
// other columns plus this many picture bytes.
constexpr qint64 Largest = 100000;

// A JPEG that decodes, made larger than the limit by bytes after its end.
QByteArray OversizedJpeg() {
    QByteArray bytes = Quarters::Jpeg(40, 30);
    bytes.append(QByteArray(Largest + 1 - bytes.size(), '\x5a'));
    return bytes;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Chooses files (by name, in dir) in the next file dialog.
void ChooseFiles(const QString& dir, const QString& names) {
    Prompts::AnswerNext([dir, names](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.setDirectory(dir);
        dialog.selectFile(names);
        return int(QDialog::Accepted);
    });
}

} // namespace

class PictureLimitTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<QTemporaryDir> disk;
    std::unique_ptr<MainWindow> w;
    QByteArray photo;
    qint32 photoId = 0;
    qint32 folderId = 0;

    QString file(const QString& name) const { return disk->filePath(name); }
    QByteArray storedPicture(qint32 id) { return ReadItemRow(cat->db(), id)->pic; }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }

    void init() {
        Prompts::TakeShown();
        cat = std::make_unique<TestCatalogue>();
        disk = std::make_unique<QTemporaryDir>();
        photo = Quarters::Jpeg(60, 40);
        photoId = cat->addPicture(0, QStringLiteral("photo"), photo, QStringLiteral(".jpg"));
        folderId = cat->addFolder(0, QStringLiteral("folder"));
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->start());
        sqlite3_limit(w->context().store->handle(), SQLITE_LIMIT_LENGTH, 64 * 1024 + Largest);
        QCOMPARE(LargestPictureBytes(*w->context().store), Largest);
    }

    void cleanup() {
        w.reset();
        cat.reset();
    }

    // A replacement that starts as a valid JPEG but is one byte too large:
    // the error names the file and the limit, the stored picture and the
    // screen stay.
    void replacementAboveTheLimit() {
        Write(file("big.jpg"), OversizedJpeg());
        w->select(w->node(QStringLiteral("photo")));
        const QSize shownBefore = w->Image1()->size();
        Prompts::TakeShown();
        ChooseFiles(disk->path(), QStringLiteral("big.jpg"));
        w->trigger("ModifyPicMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QVERIFY(!shown.isEmpty());
        const QString text = shown.last().text;
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(text.contains(QDir::toNativeSeparators(file("big.jpg"))), qPrintable(text));
        QVERIFY2(text.contains(QString::number(Largest)), qPrintable(text));
        QCOMPARE(storedPicture(photoId), photo);
        QCOMPARE(w->Image1()->size(), shownBefore);
    }

    // Added with files on both sides: the one before stays imported, the
    // large one is refused by name, the import stops there as on any failure.
    void importAboveTheLimit() {
        Write(file("a.jpg"), Quarters::Jpeg(20, 10));
        Write(file("big.jpg"), OversizedJpeg());
        Write(file("c.jpg"), Quarters::Jpeg(30, 10));
        w->select(w->node(QStringLiteral("folder")));
        Prompts::TakeShown();
        const int rowsBefore = RowCount(cat->db());
        ChooseFiles(disk->path(), QStringLiteral("\"a.jpg\" \"big.jpg\" \"c.jpg\""));
        w->trigger("AddPicMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QVERIFY(!shown.isEmpty());
        const QString text = shown.last().text;
        QVERIFY2(
            text.startsWith(
                QStringLiteral("无法添加文件“%1”").arg(QDir::toNativeSeparators(file("big.jpg")))),
            qPrintable(text));
        QVERIFY2(text.contains(QString::number(Largest)), qPrintable(text));
        QCOMPARE(Texts(w->node(QStringLiteral("folder"))), QStringList{QStringLiteral("a")});
        QCOMPARE(RowCount(cat->db()), rowsBefore + 1);
        QCOMPARE(storedPicture(photoId), photo);
    }
};

QTEST_MAIN(PictureLimitTest)
#include "test_picture_limit.moc"
