// Hostile and unusual pictures through the show path: palette files whose
// pixels pass their colour table, RLE files that leave pixels unwritten,
// pictures past the pixel limit, small JPEG files that claim huge sizes or
// hold thousands of scans, and very wide pictures zoomed. Run it under the
// address sanitizer too: drawing is where bad indexes read past the table.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/PixelLimits.h"
#include "picture/Zoom.h"
#include "support/LibjpegWriter.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/OpenPictureDialog.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

#include <cstdio> // jpeglib.h needs FILE
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include <jpeglib.h>

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

namespace {

// ---- BMP files written field by field, as no encoder would write them ----

struct BmpFile {
    int width = 0;
    int height = 0; // negative: rows stored top-down
    int bits = 8;
    int compression = 0; // 0 none, 1 RLE8, 2 RLE4
    QList<QRgb> palette;
    QByteArray pixels;

    QByteArray bytes() const {
        QByteArray out;
        QDataStream s(&out, QIODevice::WriteOnly);
        s.setByteOrder(QDataStream::LittleEndian);
        const quint32 offset = 14 + 40 + quint32(palette.size()) * 4;
        s.writeRawData("BM", 2);
        s << quint32(offset + quint32(pixels.size())) << quint16(0) << quint16(0) << offset;
        s << quint32(40) << qint32(width) << qint32(height) << quint16(1) << quint16(bits)
          << quint32(compression) << quint32(pixels.size()) << qint32(2835) << qint32(2835)
          << quint32(palette.size()) << quint32(0);
        for (QRgb c : palette)
            s << quint8(qBlue(c)) << quint8(qGreen(c)) << quint8(qRed(c)) << quint8(0);
        s.writeRawData(pixels.constData(), int(pixels.size()));
        return out;
    }
};

QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A palette file and the picture it must show: index i shows palette[i], an
// index past the table black, a pixel the file never writes colour 0.
struct IndexedCase {
    BmpFile file;
    std::vector<int> indexes; // row by row from the top; -1: never written
};

QColor Expected(const IndexedCase& c, int x, int y) {
    int index = c.indexes[size_t(y * c.file.width + x)];
    if (index < 0)
        index = 0;
    return index < c.file.palette.size() ? QColor(c.file.palette[index]) : QColor(Qt::black);
}

// 8 bits per pixel, 101 colours, indexes up to 252.
IndexedCase ShortPalette() {
    IndexedCase c;
    c.file.width = 16;
    c.file.height = 16;
    for (int i = 0; i < 101; ++i)
        c.file.palette.append(qRgb(i * 2, 255 - i * 2, 90));
    c.indexes.resize(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            c.indexes[size_t(y * 16 + x)] = (x + 16 * y) % 253;
    for (int row = 15; row >= 0; --row) // bottom-up
        for (int x = 0; x < 16; ++x)
            c.file.pixels.append(char(c.indexes[size_t(row * 16 + x)]));
    return c;
}

// RLE8, 16 x 8: a run, a jump over pixels, a run, an early end of line, an
// absolute run, a run past the table, and the end of the picture long before its end.
IndexedCase Rle8WithGaps() {
    IndexedCase c;
    c.file.width = 16;
    c.file.height = 8;
    c.file.compression = 1;
    c.file.palette = {qRgb(0, 160, 0), qRgb(220, 0, 0), qRgb(0, 0, 220), qRgb(230, 230, 0)};
    c.indexes.assign(16 * 8, -1);
    const auto set = [&c](int x, int fileRow, int index) {
        c.indexes[size_t((7 - fileRow) * 16 + x)] = index;
    };
    c.file.pixels = Bytes({4, 1,            // row 0: four pixels of colour 1
                           0, 2,   4, 2,    // jump 4 right, 2 up
                           3, 2,            // row 2: three pixels of colour 2 from x 8
                           0, 0,            // end of line: row 3
                           0, 3,   3, 2, 3, // absolute: 3 2 3
                           0,               // pad to a word
                           2, 200,          // two pixels of colour 200, past the table
                           0, 1});          // end of picture
    for (int x = 0; x < 4; ++x)
        set(x, 0, 1);
    for (int x = 8; x < 11; ++x)
        set(x, 2, 2);
    set(0, 3, 3);
    set(1, 3, 2);
    set(2, 3, 3);
    set(3, 3, 200);
    set(4, 3, 200);
    return c;
}

// RLE4, 8 x 4 with 3 colours: runs of indexes up to 15, then the end.
IndexedCase Rle4WithGaps() {
    IndexedCase c;
    c.file.width = 8;
    c.file.height = 4;
    c.file.bits = 4;
    c.file.compression = 2;
    c.file.palette = {qRgb(0, 160, 0), qRgb(220, 0, 0), qRgb(0, 0, 220)};
    c.indexes.assign(8 * 4, -1);
    const auto set = [&c](int x, int fileRow, int index) {
        c.indexes[size_t((3 - fileRow) * 8 + x)] = index;
    };
    c.file.pixels = Bytes({5, 0x1E,          // row 0: 1 E 1 E 1
                           0, 0,             // end of line
                           0, 4, 0xF2, 0x3F, // absolute: F 2 3 F
                           0, 1});           // end of picture
    for (int x = 0; x < 5; ++x)
        set(x, 0, x % 2 == 0 ? 1 : 0xE);
    set(0, 1, 0xF);
    set(1, 1, 2);
    set(2, 1, 3);
    set(3, 1, 0xF);
    return c;
}

// 1 bit per pixel with a single colour: every set bit is past the table.
IndexedCase OneColourMono() {
    IndexedCase c;
    c.file.width = 8;
    c.file.height = 2;
    c.file.bits = 1;
    c.file.palette = {qRgb(220, 0, 0)};
    c.file.pixels = Bytes({0xAA, 0, 0, 0, 0x0F, 0, 0, 0}); // bottom row first, rows of 4 bytes
    c.indexes.resize(16);
    for (int x = 0; x < 8; ++x) {
        c.indexes[size_t(8 + x)] = (0xAA >> (7 - x)) & 1;
        c.indexes[size_t(x)] = (0x0F >> (7 - x)) & 1;
    }
    return c;
}

// Leaves freed heap blocks of that size full of a byte that is no valid index,
// so that a decoder which does not write every pixel shows it.
void DirtyTheHeap(qsizetype bytes) {
    std::vector<void*> blocks;
    for (int i = 0; i < 16; ++i) {
        void* block = std::malloc(size_t(bytes));
        std::memset(block, 0xEE, size_t(bytes));
        blocks.push_back(block);
    }
    for (void* block : blocks)
        std::free(block);
}

QByteArray Bmp24(int width, int height) {
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bits = 24;
    const qsizetype row = (qsizetype(width) * 3 + 3) / 4 * 4;
    file.pixels = QByteArray(row * height, '\0');
    return file.bytes();
}

// A header alone: the size it claims and a few bytes of data.
QByteArray BmpClaiming(int width, int height, int bits) {
    BmpFile file;
    file.width = width;
    file.height = height;
    file.bits = bits;
    if (bits <= 8)
        file.palette = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    file.pixels = QByteArray(64, '\x01');
    return file.bytes();
}

// ---- JPEG files made with libjpeg, then changed by hand ----

QByteArray EncodeWith(int width, int height, bool cmyk, bool progressive) {
    return StripedJpeg(width, height, cmyk, progressive, 90);
}

// A progressive file whose last scan (header and data) is repeated until the
// file holds that many scans.
QByteArray WithScans(const QByteArray& progressive, int scans) {
    const qsizetype last = progressive.lastIndexOf(QByteArray("\xff\xda", 2));
    const qsizetype end = progressive.lastIndexOf(QByteArray("\xff\xd9", 2));
    const QByteArray scan = progressive.mid(last, end - last);
    const int has = int(progressive.count(QByteArray("\xff\xda", 2)));
    return progressive.left(end) + scan.repeated(scans - has) + progressive.mid(end);
}

// ---- the main window over a catalogue ----

struct Viewer {
    TestCatalogue cat;
    std::unique_ptr<MainWindow> form;

    bool start() {
        form = std::make_unique<MainWindow>(cat.path());
        return form->start();
    }
    void select(const QString& name) {
        form->select(form->node(name));
        QCoreApplication::processEvents();
    }
    void command(const char* name) {
        form->trigger(name);
        QCoreApplication::processEvents();
    }
    QSize content() const { return form->ScrollBox1()->widget()->size(); }
};

// The texts of the boxes shown since the last call.
QStringList ShownTexts() {
    QStringList texts;
    for (const Prompts::Shown& shown : Prompts::TakeShown())
        texts.append(shown.text);
    return texts;
}

} // namespace

class HostilePicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void init() { Prompts::TakeShown(); }

    void indexedPicturesDrawSafely_data() {
        QTest::addColumn<int>("which");
        QTest::newRow("8 bits, 101 colours, indexes to 252") << 0;
        QTest::newRow("RLE8 with unwritten pixels") << 1;
        QTest::newRow("RLE4 with unwritten pixels, 3 colours") << 2;
        QTest::newRow("1 bit, one colour") << 3;
    }

    // Every pixel shows its colour, black past the table, colour 0 where the
    // file wrote nothing; drawn at natural size and zoomed without reading
    // past the colour table.
    void indexedPicturesDrawSafely() {
        QFETCH(int, which);
        const std::function<IndexedCase()> makers[] = {ShortPalette, Rle8WithGaps, Rle4WithGaps,
                                                       OneColourMono};
        const IndexedCase c = makers[which]();
        const QByteArray bytes = c.file.bytes();
        const int width = c.file.width;
        const int height = c.file.height;

        DirtyTheHeap(qsizetype((width + 3) / 4 * 4) * height);
        const QImage decoded = DecodeBmp(bytes);
        QCOMPARE(decoded.size(), QSize(width, height));
        if (decoded.depth() <= 8)
            QCOMPARE(decoded.colorCount(), decoded.depth() == 1 ? 2 : 256);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QVERIFY2(decoded.pixelColor(x, y) == Expected(c, x, y),
                         qPrintable(QStringLiteral("decoded (%1, %2)").arg(x).arg(y)));

        Viewer v;
        v.cat.addPicture(0, QStringLiteral("indexed"), bytes, QStringLiteral(".bmp"));
        QVERIFY(v.start());
        v.select(QStringLiteral("indexed"));
        const QImage shown = v.form->Image1()->grab().toImage();
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                QVERIFY2(shown.pixelColor(x, y) == Expected(c, x, y),
                         qPrintable(QStringLiteral("shown (%1, %2)").arg(x).arg(y)));
        v.command("ZoomOutMenu");
        v.command("ZoomOutMenu");
        QVERIFY(v.form->Image2()->isVisible());
        const QImage zoomed = v.form->Image2()->grab().toImage();
        QCOMPARE(zoomed.size(), ZoomedSize(QSize(width, height), v.form->viewer().ZoomFactor()));
        QVERIFY(ShownTexts().isEmpty());
    }

    // Qt's own reader limit (128 MiB) no longer decides: 5793 x 5793 at 24
    // bits is 128 MiB and a little more as Qt holds it.
    void bmpUpToThePixelLimit() {
        QByteArray bytes = Bmp24(5793, 5793);
        bytes[54] = char(0xFF); // bottom-left pixel blue
        const QImage image = DecodeBmp(bytes);
        QCOMPARE(image.size(), QSize(5793, 5793));
        QCOMPARE(image.pixelColor(0, 5792), QColor(Qt::blue));
        QCOMPARE(image.pixelColor(5792, 0), QColor(Qt::black));
    }

    void pastTheLimitSaysTooLarge_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("text");
        const QString pixels = QStringLiteral("：最多 268435456 像素");
        QTest::newRow("BMP 24 bits")
            << BmpClaiming(16385, 16385, 24) << ".bmp"
            << QStringLiteral("BMP 图片太大（16385 × 16385 像素）") + pixels;
        QTest::newRow("BMP top-down")
            << BmpClaiming(20000, -20000, 8) << ".bmp"
            << QStringLiteral("BMP 图片太大（20000 × 20000 像素）") + pixels;
        QTest::newRow("BMP one long row")
            << BmpClaiming(16777216, 1, 1) << ".bmp"
            << QStringLiteral("BMP 图片太大（16777216 × 1 像素）：每边最多 16777215 像素");
        QTest::newRow("JPEG baseline")
            << ClaimingSize(EncodeWith(64, 64, false, false), 16385, 16385) << ".jpg"
            << QStringLiteral("JPEG 图片太大（16385 × 16385 像素）") + pixels;
        QTest::newRow("JPEG 65500 x 65500")
            << ClaimingSize(EncodeWith(64, 64, false, true), 65500, 65500) << ".jpg"
            << QStringLiteral("JPEG 图片太大（65500 × 65500 像素）") + pixels;
        const QString memory = QStringLiteral("：解码要用的内存超过 512 MiB 的上限");
        QTest::newRow("JPEG progressive")
            << ClaimingSize(EncodeWith(64, 64, false, true), 16384, 16384) << ".jpg"
            << QStringLiteral("JPEG 图片太大（16384 × 16384 像素）") + memory;
        QTest::newRow("JPEG CMYK progressive")
            << ClaimingSize(EncodeWith(64, 64, true, true), 16384, 16384) << ".jpg"
            << QStringLiteral("JPEG 图片太大（16384 × 16384 像素）") + memory;
    }

    // The size is known from the header: the error says the picture is too
    // large and how large, before anything is allocated; the pane keeps the
    // picture it showed, at its size.
    void pastTheLimitSaysTooLarge() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        QFETCH(QString, text);
        try {
            Picture::FromStored(bytes, ext);
            QFAIL("no error at the header");
        } catch (const PictureError& error) {
            QCOMPARE(error.text(), text);
        }

        Viewer v;
        const QByteArray good = EncodeWith(120, 80, false, false);
        v.cat.addPicture(0, QStringLiteral("good"), good);
        v.cat.addPicture(0, QStringLiteral("huge"), bytes, ext);
        QVERIFY(v.start());
        v.select(QStringLiteral("good"));
        QVERIFY(ShownTexts().isEmpty());
        v.select(QStringLiteral("huge"));
        QCOMPARE(ShownTexts(), QStringList{Prompts::ErrorText(text)});
        QCOMPARE(v.form->Image1()->size(), QSize(120, 80));
        QCOMPARE(v.content(), QSize(120, 80));
        QCOMPARE(v.form->Image1()->picture().storedBytes(), good);
    }

    // 16384 x 16384 is within the limit; the data ends in the first row band.
    // Decoding stops there: the rows the file holds show, the rest is black
    // and never written, so it costs neither seconds nor the picture's memory.
    void smallJpegClaimingAHugeSize() {
        const QByteArray bytes = ClaimingSize(EncodeWith(64, 64, false, false), 16384, 16384);
        QVERIFY(bytes.size() < 8 * 1024);
        const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
        QCOMPARE(picture.size(), QSize(16384, 16384));
        const QImage& pixels = picture.pixels();
        QCOMPARE(pixels.size(), QSize(16384, 16384));
        QCOMPARE(pixels.pixelColor(4, 4).rgb(),
                 DecodeJpeg(EncodeWith(64, 64, false, false)).pixelColor(4, 4).rgb());
        for (const QPoint at : {QPoint(100, 200), QPoint(16383, 64), QPoint(8000, 16383)})
            QCOMPARE(pixels.pixelColor(at), QColor(Qt::black));
    }

    void jpegScans_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("shown");
        const QByteArray progressive = EncodeWith(96, 64, false, true);
        QTest::newRow("10 scans") << progressive << true;
        QTest::newRow("100 scans") << WithScans(progressive, MaxJpegScans) << true;
        QTest::newRow("101 scans") << WithScans(progressive, MaxJpegScans + 1) << false;
        QTest::newRow("3000 scans") << WithScans(progressive, 3000) << false;
        QTest::newRow("CMYK, 3000 scans")
            << WithScans(EncodeWith(64, 64, true, true), 3000) << false;
        QTest::newRow("3000 scans before the colours' DC") << ScanBomb(256, 256, 3000) << false;
    }

    // Each scan is another pass over the picture: past the limit the decode
    // ends with an error at the first drawing instead of freezing the window.
    void jpegScans() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, shown);
        const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
        if (shown) {
            QCOMPARE(picture.pixels().size(), picture.size());
            return;
        }
        const QString text = QStringLiteral("JPEG 图片的扫描超过 100 遍，数据不正常，没有解码");
        try {
            picture.pixels();
            QFAIL("decoded");
        } catch (const PictureError& error) {
            QCOMPARE(error.text(), text);
        }

        Viewer v;
        v.cat.addPicture(0, QStringLiteral("scans"), bytes);
        QVERIFY(v.start());
        v.select(QStringLiteral("scans"));
        v.form->Image1()->grab(QRect(0, 0, 16, 16));
        QCoreApplication::processEvents();
        QCOMPARE(ShownTexts(), QStringList{Prompts::ErrorText(text)});
    }

    // The file dialog's preview decodes through the same path: each hostile
    // file gets "无法预览" at once; a huge one within the limits is sampled
    // down before it is smoothed, so its preview costs little.
    void previewOfHostileFiles() {
        QTemporaryDir dir;
        const QList<std::pair<QString, QByteArray>> files = {
            {"progressive.jpg", ClaimingSize(EncodeWith(64, 64, false, true), 16384, 16384)},
            {"cmyk.jpg", ClaimingSize(EncodeWith(64, 64, true, true), 16384, 16384)},
            {"past-limit.jpg", ClaimingSize(EncodeWith(64, 64, false, false), 16385, 16385)},
            {"scans.jpg", WithScans(EncodeWith(96, 64, false, true), 3000)},
            {"past-limit.bmp", BmpClaiming(16385, 16385, 24)},
        };
        TOpenPictureDialog dialog(nullptr);
        for (const auto& [name, bytes] : files) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            dialog.ShowPreview(file.fileName());
            QCOMPARE(dialog.Preview->text(), QStringLiteral("无法预览"));
        }
        // Within the limits: previews, scaled into the preview's box.
        for (const auto& [name, bytes] : QList<std::pair<QString, QByteArray>>{
                 {"good.jpg", EncodeWith(120, 80, false, true)},
                 {"claiming-16384.jpg",
                  ClaimingSize(EncodeWith(64, 64, false, false), 16384, 16384)}}) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            file.close();
            dialog.ShowPreview(file.fileName());
            const QPixmap preview = dialog.Preview->pixmap();
            QVERIFY(!preview.isNull());
            QVERIFY(preview.width() <= TOpenPictureDialog::PreviewSide);
        }
    }

    // A picture wider than 32767 pixels shrinks and grows like any other: the
    // views are drawn into the window's buffer, so a drawable's side limit does
    // not apply.
    void widePictureZooms() {
        QImage source(40000, 16, QImage::Format_RGB888);
        source.fill(Qt::blue);
        QPainter(&source).fillRect(20000, 0, 20000, 16, Qt::red);
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("wide"), EncodeJpeg(source, 90));
        QVERIFY(v.start());
        v.select(QStringLiteral("wide"));
        v.command("ZoomInMenu");
        QVERIFY(ShownTexts().isEmpty());
        QVERIFY(v.form->Image2()->isVisible());
        QCOMPARE(v.form->Image2()->size(), QSize(36000, 14));
        QCOMPARE(v.content(), QSize(36000, 14));
        const QImage& rendering = v.form->Image2()->picture().pixels();
        const auto near = [](QColor seen, QColor want) {
            return std::abs(seen.red() - want.red()) < 24 &&
                   std::abs(seen.blue() - want.blue()) < 24;
        };
        QVERIFY(near(rendering.pixelColor(100, 7), Qt::blue));
        QVERIFY(near(rendering.pixelColor(35900, 7), Qt::red));
        v.command("ZoomOutMenu");
        v.command("ZoomOutMenu");
        QVERIFY(ShownTexts().isEmpty());
        QCOMPARE(v.form->Image2()->size(), QSize(44000, 18));
        const QImage far = v.form->Image2()->grab(QRect(43900, 0, 100, 18)).toImage();
        QVERIFY(near(far.pixelColor(50, 9), Qt::red));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    HostilePicturesTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_hostile_pictures.moc"
