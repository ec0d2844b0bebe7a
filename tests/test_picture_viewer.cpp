// The picture pane: what selecting an item shows, the zoom commands, and what
// picture bytes that do not decode do.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/StatusPanels.h"
#include "ui/ViewerCommands.h"

#include <bit>
#include <memory>
#include <random>

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTreeView>

namespace {

using Quarters::Bmp;
using Quarters::Jpeg;

// The JPEG with an Exif block saying how the camera was held (big-endian,
// IFD0 holding only the orientation).
QByteArray TurnedJpeg(const QImage& stored, int orientation) {
    const QByteArray jpeg = EncodeJpeg(stored, 90);
    const char tiff[] = {'M',  'M',  0, 42, 0, 0, 0, 8, 0, 1,
                         0x01, 0x12, 0, 3,  0, 0, 0, 1, 0, char(orientation),
                         0,    0,    0, 0,  0, 0};
    QByteArray segment("\xff\xe1", 2);
    segment += char(0);
    segment += char(2 + 6 + sizeof tiff);
    segment += QByteArray("Exif\0\0", 6) + QByteArray(tiff, sizeof tiff);
    return jpeg.left(2) + segment + jpeg.mid(2);
}

QByteArray Png(int width, int height) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Quarters::Image(width, height).save(&buffer, "PNG");
    return bytes;
}

// Whether shown (a grab of a view) is the quarters picture at size, unscaled from the top left.
bool ShowsQuarters(const QImage& shown, QSize size) {
    return Quarters::ShownIn(shown, QRect(QPoint(), size));
}

QByteArray RandomBytes(int count) {
    std::mt19937 random(11);
    QByteArray bytes(count, Qt::Uninitialized);
    for (char& c : bytes)
        c = char(random());
    return bytes;
}

// A JPEG whose frame header names a quantisation table that no DQT defines:
// the header reads, but decoding stops when the tables are taken up.
QByteArray UndefinedQuantTable() {
    QByteArray bytes = Jpeg(64, 48);
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    // marker (2), length (2), precision (1), height (2), width (2), count (1),
    // then the first component: id, sampling, table.
    bytes[sof + 12] = 3;
    return bytes;
}

using Pictures::Detailed;

// Large enough that the pane shows a part of it and its decode takes a while.
constexpr int LargeWidth = 2400;
constexpr int LargeHeight = 1800;

QByteArray LargeJpeg(int seed) {
    return EncodeJpeg(Detailed(LargeWidth, LargeHeight, seed), 90);
}

// What the pane shows of the picture, as the screen has it.
QImage Shown(QScrollArea* pane) {
    return pane->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The part of a decoded picture the pane shows at its scroll position.
QImage PartInPane(const QImage& picture, QScrollArea* pane) {
    const QRect visible(
        QPoint(pane->horizontalScrollBar()->value(), pane->verticalScrollBar()->value()),
        pane->viewport()->size());
    return picture.copy(visible).convertToFormat(QImage::Format_RGB32);
}

void ScrollTo(QScrollArea* pane, double x, double y) {
    pane->horizontalScrollBar()->setValue(int(pane->horizontalScrollBar()->maximum() * x));
    pane->verticalScrollBar()->setValue(int(pane->verticalScrollBar()->maximum() * y));
}

// Exact comparison: QCOMPARE on floats is fuzzy, the factors are not.
quint32 Bits(float value) {
    return std::bit_cast<quint32>(value);
}

// A catalogue, and the main window over it once its rows are in.
struct Viewer {
    TestCatalogue cat;
    std::unique_ptr<MainWindow> form;

    bool start() {
        form = std::make_unique<MainWindow>(cat.path());
        return form->start();
    }
    void select(const QString& name) { form->select(form->node(name)); }
    // Through the menu item, as a user runs it: failures then reach the error box.
    void command(const char* name) { form->trigger(name); }
    void zoom(const QString& steps) {
        for (QChar step : steps)
            command(step == QLatin1Char('+') ? "ZoomOutMenu" : "ZoomInMenu");
    }
    QSize content() const { return form->ScrollBox1()->widget()->size(); }
};

} // namespace

class PictureViewerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void init() { Prompts::TakeShown(); }

    void showsByExtension_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<bool>("shown");
        QTest::newRow(".jpg") << Jpeg(120, 80) << ".jpg" << true;
        QTest::newRow(".bmp") << Bmp(120, 80) << ".bmp" << true;
        QTest::newRow(".JPG") << Jpeg(120, 80) << ".JPG" << true;
        QTest::newRow(".Bmp") << Bmp(120, 80) << ".Bmp" << true;
        QTest::newRow(".jpeg") << Jpeg(120, 80) << ".jpeg" << false;
        QTest::newRow(".png") << Png(120, 80) << ".png" << false;
        QTest::newRow("no extension") << Jpeg(120, 80) << "" << false;
    }

    // A picture takes its own size, unscaled at the top left; any other
    // extension empties the pane, which keeps the size it had. The note shows either way.
    void showsByExtension() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        QFETCH(bool, shown);
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("before"), Jpeg(60, 50));
        v.cat.addPicture(0, QStringLiteral("item"), bytes, ext);
        QVERIFY(v.start());
        v.select(QStringLiteral("before"));
        v.select(QStringLiteral("item"));

        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(v.form->Memo1()->toPlainText(), QStringLiteral("item") + ext);
        PictureView* image = v.form->Image1();
        QCOMPARE(image->picture().isNull(), !shown);
        QCOMPARE(image->size(), shown ? QSize(120, 80) : QSize(60, 50));
        QVERIFY(image->isVisible());
        QVERIFY(v.form->Image2()->isHidden());
        QCOMPARE(v.content(), image->size());
        if (shown)
            QVERIFY(ShowsQuarters(image->grab().toImage(), QSize(120, 80)));
    }

    void withoutPictureZoomDoesNothing_data() {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QSize>("size");
        QTest::newRow("folder") << "folder"
                                << "folder" << QSize(120, 80);
        QTest::newRow("locked folder") << "locked"
                                       << "locked" << QSize(120, 80);
        QTest::newRow("nothing selected") << QString() << QString() << QSize(105, 105);
    }

    // On the catalogue tab the zoom commands need a selected picture; actual
    // size needs nothing and leaves an empty pane empty.
    void withoutPictureZoomDoesNothing() {
        QFETCH(QString, selected);
        QFETCH(QString, note);
        QFETCH(QSize, size);
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("pic"), Jpeg(120, 80));
        v.cat.addFolder(0, QStringLiteral("folder"));
        v.cat.addFolder(0, QStringLiteral("locked"), ikLockedFolder,
                        MakeStoredPassword(QStringLiteral("pw")));
        QVERIFY(v.start());
        if (!selected.isEmpty()) {
            v.select(QStringLiteral("pic"));
            v.select(selected);
        }
        QCOMPARE(v.form->Memo1()->toPlainText(), note);
        QVERIFY(v.form->Image1()->picture().isNull());
        QCOMPARE(v.form->Image1()->size(), size);

        v.zoom(QStringLiteral("+-+"));
        QCOMPARE(Bits(v.form->viewer().ZoomFactor()), Bits(1.0f));
        QVERIFY(v.form->Image2()->isHidden());
        QVERIFY(v.form->Image2()->picture().isNull());

        v.command("OldSizeMenu");
        QCOMPARE(Bits(v.form->viewer().ZoomFactor()), Bits(1.0f));
        // In front in the picture pane (which a folder's grid takes meanwhile).
        QVERIFY(!v.form->Image1()->isHidden());
        QVERIFY(v.form->Image1()->picture().isNull());
        QCOMPARE(v.form->Image1()->size(), size);
        QVERIFY(v.form->Image2()->isHidden());
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // The row went away behind the program's back: a warning; the note and the
    // picture stay, and a zoomed rendering is gone.
    void missingRowWarns() {
        Viewer v;
        const QByteArray bytes = Jpeg(120, 80);
        v.cat.addPicture(0, QStringLiteral("shown"), bytes);
        const qint32 gone = v.cat.addPicture(0, QStringLiteral("gone"), Jpeg(30, 30));
        QVERIFY(v.start());
        v.select(QStringLiteral("shown"));
        v.zoom(QStringLiteral("+"));
        Statement(v.cat.db(), "DELETE FROM PData WHERE ID = ?").bind(1, gone).run();
        v.select(QStringLiteral("gone"));

        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Warning"));
        QCOMPARE(shown[0].text, QStringLiteral("没有图片可显示!"));
        QCOMPARE(v.form->Memo1()->toPlainText(), QStringLiteral("shown.jpg"));
        QCOMPARE(v.form->Image1()->picture().storedBytes(), bytes);
        QCOMPARE(v.form->Image1()->size(), QSize(120, 80));
        QVERIFY(v.form->Image2()->isHidden());
        QCOMPARE(Bits(v.form->viewer().ZoomFactor()), Bits(1.0f));
        QCOMPARE(v.content(), QSize(120, 80));
    }

    void undecodableBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("ext");
        QTest::addColumn<QString>("reason");
        const QByteArray jpeg = Jpeg(64, 48);
        const QByteArray bmp = Bmp(64, 48);
        const QString notJpeg = QStringLiteral("JPEG error #");
        const QString notBmp = QStringLiteral("Bitmap image is not valid");
        QTest::newRow("truncated jpg") << jpeg.left(20) << ".jpg" << notJpeg;
        QTest::newRow("corrupt jpg") << RandomBytes(4096) << ".jpg" << notJpeg;
        QTest::newRow("empty jpg") << QByteArray() << ".jpg" << notJpeg;
        QTest::newRow("bmp under .jpg") << bmp << ".jpg"
                                        << "Not a JPEG file";
        QTest::newRow("truncated bmp") << bmp.left(30) << ".bmp" << notBmp;
        QTest::newRow("corrupt bmp") << RandomBytes(4096) << ".bmp" << notBmp;
        QTest::newRow("empty bmp") << QByteArray() << ".bmp" << notBmp;
        QTest::newRow("jpg under .bmp") << jpeg << ".bmp" << notBmp;
    }

    // One error box with the decoder's reason; the new note is already shown,
    // the pane keeps the picture it had.
    void undecodableBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, ext);
        QFETCH(QString, reason);
        Viewer v;
        const QByteArray good = Jpeg(120, 80);
        v.cat.addPicture(0, QStringLiteral("good"), good);
        v.cat.addPicture(0, QStringLiteral("bad"), bytes, ext);
        QVERIFY(v.start());
        v.select(QStringLiteral("good"));
        Prompts::TakeShown();
        v.select(QStringLiteral("bad"));
        QCoreApplication::processEvents();

        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown[0].text.contains(reason), qPrintable(shown[0].text));
        QCOMPARE(v.form->Memo1()->toPlainText(), QStringLiteral("bad") + ext);
        QCOMPARE(v.form->Image1()->picture().storedBytes(), good);
        QCOMPARE(v.form->Image1()->size(), QSize(120, 80));
        QVERIFY(ShowsQuarters(v.form->Image1()->grab().toImage(), QSize(120, 80)));
    }

    void dataFailingWhenDrawn_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("undefined quantisation table")
            << UndefinedQuantTable() << QStringLiteral("JPEG error #");
    }

    // The header reads, so the picture takes its size; the error comes with
    // the first drawing, once, and a zoom step reports it again.
    void dataFailingWhenDrawn() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const Picture probe = Picture::FromStored(bytes, QStringLiteral(".jpg"));
        QVERIFY_THROWS_EXCEPTION(PictureError, probe.pixels());

        Viewer v;
        v.cat.addPicture(0, QStringLiteral("bad"), bytes);
        QVERIFY(v.start());
        v.select(QStringLiteral("bad"));
        QVERIFY(Prompts::TakeShown().isEmpty()); // nothing decoded yet
        QCOMPARE(v.form->Image1()->size(), probe.size());
        QCOMPARE(v.form->Memo1()->toPlainText(), QStringLiteral("bad.jpg"));

        v.form->Image1()->grab(QRect(0, 0, 32, 32));
        QCoreApplication::processEvents();
        QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown[0].text.contains(reason), qPrintable(shown[0].text));

        v.form->Image1()->grab(QRect(0, 0, 32, 32));
        QCoreApplication::processEvents();
        QVERIFY(Prompts::TakeShown().isEmpty());

        v.zoom(QStringLiteral("+"));
        shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QCOMPARE(Bits(v.form->viewer().ZoomFactor()), Bits(StepZoom(1.0f, +1)));
        QVERIFY(v.form->Image2()->isHidden());
        QVERIFY(v.form->Image1()->isVisible());
    }

    void zoomSteps_data() {
        QTest::addColumn<QString>("steps"); // + enlarges, - shrinks
        QTest::addColumn<float>("factor");
        QTest::addColumn<int>("side");
        // 105 x 1.1000000238 = 115.5000025; 105 x 0.8999999762 = 94.4999975.
        QTest::newRow("enlarge") << "+" << 1.1000000238f << 116;
        QTest::newRow("shrink") << "-" << 0.8999999762f << 94;
        QTest::newRow("ten shrinks") << QString(10, '-') << 0.0f << 0;
        QTest::newRow("ten shrinks, enlarge") << QString(10, '-') + '+' << 0.1000000015f << 11;
        QTest::newRow("enlarge, shrink") << "+-" << 1.0f << 105;
        QTest::newRow("30 up, 30 down") << QString(30, '+') + QString(30, '-') << 1.0f << 105;
        QTest::newRow("31 up, 31 down")
            << QString(31, '+') + QString(31, '-') << 1.0000002384f << 105;
    }

    // Each step renders the natural-size picture into the zoomed view, which
    // stays in front even when the factor is back at 1.0; actual size returns.
    void zoomSteps() {
        QFETCH(QString, steps);
        QFETCH(float, factor);
        QFETCH(int, side);
        Viewer v;
        const QByteArray bytes = Bmp(105, 105);
        v.cat.addPicture(0, QStringLiteral("pic"), bytes, QStringLiteral(".bmp"));
        QVERIFY(v.start());
        v.select(QStringLiteral("pic"));
        v.zoom(steps);

        MainWindow& form = *v.form;
        QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(factor));
        QCOMPARE(form.Image2()->size(), QSize(side, side));
        QVERIFY(form.Image2()->isVisibleTo(form.Image2()->parentWidget()));
        QVERIFY(form.Image1()->isHidden());
        QCOMPARE(v.content(), QSize(side, side));
        if (side > 0)
            QVERIFY(ShowsQuarters(form.Image2()->grab().toImage(), QSize(side, side)));

        v.command("OldSizeMenu");
        QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(1.0f));
        QVERIFY(form.Image1()->isVisible());
        QCOMPARE(form.Image1()->picture().storedBytes(), bytes);
        QCOMPARE(form.Image1()->size(), QSize(105, 105));
        QVERIFY(form.Image2()->isHidden());
        QVERIFY(form.Image2()->picture().isNull());
        QCOMPARE(v.content(), QSize(105, 105));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    void selectingEndsZoom_data() {
        QTest::addColumn<QString>("next");
        QTest::addColumn<QSize>("size");
        QTest::newRow("another picture") << "other" << QSize(120, 80);
        QTest::newRow("a folder") << "folder" << QSize(105, 105);
        QTest::newRow("unknown extension") << "png" << QSize(105, 105);
        QTest::newRow("undecodable bytes") << "broken" << QSize(105, 105);
    }

    // Any selection returns to natural size, and the pane scrolls over the
    // natural-size view, not the hidden rendering.
    void selectingEndsZoom() {
        QFETCH(QString, next);
        QFETCH(QSize, size);
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("pic"), Jpeg(105, 105));
        v.cat.addPicture(0, QStringLiteral("other"), Jpeg(120, 80));
        v.cat.addFolder(0, QStringLiteral("folder"));
        v.cat.addPicture(0, QStringLiteral("png"), Png(120, 80), QStringLiteral(".png"));
        v.cat.addPicture(0, QStringLiteral("broken"), RandomBytes(100));
        QVERIFY(v.start());
        v.select(QStringLiteral("pic"));
        v.zoom(QStringLiteral("++++"));
        QCOMPARE(v.content(), QSize(147, 147));
        v.select(next);

        QCOMPARE(Bits(v.form->viewer().ZoomFactor()), Bits(1.0f));
        QVERIFY(v.form->Image2()->isHidden());
        QCOMPARE(v.form->Image1()->size(), size);
        QCOMPARE(v.content(), size);
    }

    // The status bar's last panel says how large the picture on screen is.
    void zoomLevelInStatusBar() {
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("pic"), Jpeg(120, 80));
        v.cat.addFolder(0, QStringLiteral("folder"));
        QVERIFY(v.start());
        QLabel* panel = v.form->statusPanel(StatusPanel::Zoom);
        QCOMPARE(panel->text(), QString());
        const struct {
            const char* step;
            const char* level;
        } steps[] = {{"select pic", "100%"},  {"ZoomOutMenu", "110%"}, {"ZoomOutMenu", "120%"},
                     {"ZoomInMenu", "110%"},  {"ZoomInMenu", "100%"},  {"ZoomInMenu", "90%"},
                     {"OldSizeMenu", "100%"}, {"ZoomInMenu", "90%"},   {"select folder", ""},
                     {"select pic", "100%"}};
        for (const auto& s : steps) {
            const QString step = QString::fromUtf8(s.step);
            if (step.startsWith(QLatin1String("select ")))
                v.select(step.mid(7));
            else
                v.command(s.step);
            QCOMPARE(panel->text(), QString::fromUtf8(s.level));
        }
    }

    // Fit to the window: each picture whole and centred, never above natural
    // size, through picture changes and pane sizes; zoom goes on from the
    // fitted size, and wallpaper and print still take the whole picture.
    void fitToWindow() {
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("big"), Jpeg(1600, 1200));
        v.cat.addPicture(0, QStringLiteral("small"), Jpeg(120, 80));
        v.cat.addFolder(0, QStringLiteral("folder"));
        QVERIFY(v.start());
        MainWindow& form = *v.form;
        QAction* fit = form.Item("FitWindowMenu");
        QVERIFY(fit->isCheckable());
        QCOMPARE(fit->shortcut(), QKeySequence(QStringLiteral("Ctrl+0")));
        QLabel* level = form.statusPanel(StatusPanel::Zoom);
        PictureView* image = form.Image1();
        const auto checkFitted = [&](QSize natural) {
            const QSize pane = form.ScrollBox1()->maximumViewportSize();
            const QSize fitted = FittedSize(natural, pane);
            QCOMPARE(image->size(), fitted);
            QCOMPARE(image->pos(), QPoint((pane.width() - fitted.width()) / 2,
                                          (pane.height() - fitted.height()) / 2));
            QCOMPARE(v.content(), pane);
            QCOMPARE(level->text(), QStringLiteral("适合窗口 (%1%)")
                                        .arg(qRound(100.0 * fitted.width() / natural.width())));
            QVERIFY(ShowsQuarters(image->grab().toImage(), fitted));
            QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(1.0f));
        };
        v.select(QStringLiteral("big"));
        v.command("FitWindowMenu");
        QVERIFY(fit->isChecked());
        checkFitted(QSize(1600, 1200));
        QVERIFY(level->text() != QStringLiteral("适合窗口 (100%)"));
        QCOMPARE(form.viewer().PictureOnScreen().picture().pixels().size(), QSize(1600, 1200));

        v.select(QStringLiteral("small"));
        checkFitted(QSize(120, 80));
        QCOMPARE(level->text(), QStringLiteral("适合窗口 (100%)"));
        v.select(QStringLiteral("folder"));
        QCOMPARE(level->text(), QString());
        v.select(QStringLiteral("big"));
        checkFitted(QSize(1600, 1200));

        // The pane grows: the picture follows.
        form.form().resize(1000, 700);
        QCoreApplication::processEvents();
        checkFitted(QSize(1600, 1200));

        const float fitted = float(image->width()) / 1600.0f;
        v.command("ZoomOutMenu");
        const float factor = StepZoom(fitted, +1);
        QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(factor));
        QCOMPARE(form.Image2()->size(), ZoomedSize(QSize(1600, 1200), factor));
        QVERIFY(image->isHidden());

        // A chosen size ends fitting: the mark goes, the next picture opens at natural size.
        QVERIFY(!fit->isChecked());
        v.command("OldSizeMenu");
        QCOMPARE(image->geometry(), QRect(0, 0, 1600, 1200));
        QCOMPARE(level->text(), QStringLiteral("100%"));
        v.select(QStringLiteral("small"));
        QCOMPARE(image->geometry(), QRect(0, 0, 120, 80));
        v.select(QStringLiteral("big"));
        v.command("FitWindowMenu");
        QVERIFY(fit->isChecked());
        checkFitted(QSize(1600, 1200));

        v.command("FitWindowMenu");
        QVERIFY(!fit->isChecked());
        QCOMPARE(image->geometry(), QRect(0, 0, 1600, 1200));
        QCOMPARE(v.content(), QSize(1600, 1200));
        QCOMPARE(level->text(), QStringLiteral("100%"));
        QVERIFY(ShowsQuarters(image->grab().toImage(), QSize(1600, 1200)));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // The fit mark follows what is on screen: actual size and the zoom steps
    // turn fitting off, and the next picture, and the window after full
    // screen, show as the person chose last.
    void chosenSizeEndsFitting_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("level");
        QTest::newRow("actual size") << "OldSizeMenu"
                                     << "100%";
        QTest::newRow("enlarge") << "ZoomOutMenu"
                                 << "";
        QTest::newRow("shrink") << "ZoomInMenu"
                                << "";
    }
    void chosenSizeEndsFitting() {
        QFETCH(QString, command);
        QFETCH(QString, level);
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("big"), Jpeg(1600, 1200));
        v.cat.addPicture(0, QStringLiteral("other"), Jpeg(1200, 900));
        QVERIFY(v.start());
        MainWindow& form = *v.form;
        QAction* fit = form.Item("FitWindowMenu");
        QLabel* status = form.statusPanel(StatusPanel::Zoom);
        v.select(QStringLiteral("big"));
        v.command("FitWindowMenu");
        QVERIFY(status->text().startsWith(QStringLiteral("适合窗口")));

        v.command(command.toLatin1().constData());
        QVERIFY(!fit->isChecked());
        QVERIFY(!status->text().startsWith(QStringLiteral("适合窗口")));
        if (!level.isEmpty())
            QCOMPARE(status->text(), level);

        v.select(QStringLiteral("other"));
        QVERIFY(!fit->isChecked());
        QCOMPARE(form.Image1()->geometry(), QRect(0, 0, 1200, 900));
        QCOMPARE(status->text(), QStringLiteral("100%"));

        // Full screen fits; the window comes back as it was chosen.
        form.trigger("FullScreenMenu");
        QVERIFY(form.Image1()->fitted());
        form.trigger("FullScreenMenu");
        QVERIFY(!fit->isChecked());
        QCOMPARE(form.Image1()->geometry(), QRect(0, 0, 1200, 900));
        QCOMPARE(status->text(), QStringLiteral("100%"));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // A photo taken with the camera turned shows upright, at its upright size,
    // and zooms upright; its stored bytes stay as they are.
    void turnedPhotoShowsUpright() {
        Viewer v;
        const QByteArray bytes = TurnedJpeg(Quarters::Image(120, 80), 6);
        v.cat.addPicture(0, QStringLiteral("turned"), bytes);
        QVERIFY(v.start());
        v.select(QStringLiteral("turned"));
        PictureView* image = v.form->Image1();
        QCOMPARE(image->size(), QSize(80, 120));
        QCOMPARE(v.content(), QSize(80, 120));
        QCOMPARE(image->picture().storedBytes(), bytes);
        // Turned a quarter clockwise: blue, red / yellow, green.
        const auto quarters = [](const QImage& shown, QSize size) {
            const QColor want[4] = {Qt::blue, Qt::red, Qt::yellow, Qt::green};
            const int w = size.width();
            const int h = size.height();
            const QPoint at[4] = {
                {w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
            for (int i = 0; i < 4; ++i) {
                const QColor seen = shown.pixelColor(at[i]);
                if (std::abs(seen.red() - want[i].red()) > 24 ||
                    std::abs(seen.green() - want[i].green()) > 24 ||
                    std::abs(seen.blue() - want[i].blue()) > 24)
                    return false;
            }
            return true;
        };
        QVERIFY(quarters(image->grab().toImage(), QSize(80, 120)));
        v.command("ZoomOutMenu");
        QCOMPARE(v.form->Image2()->size(), QSize(88, 132));
        QVERIFY(quarters(v.form->Image2()->grab().toImage(), QSize(88, 132)));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // A factor whose rendering would pass the bitmap bound: one error box, the
    // factor keeps its new value, the pane keeps what it showed.
    void zoomBeyondTheBound() {
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("big"), Jpeg(2000, 2000));
        QVERIFY(v.start());
        v.select(QStringLiteral("big"));
        MainWindow& form = *v.form;

        // Natural size in front.
        form.viewer().SetZoomFactor(200.0f);
        v.zoom(QStringLiteral("+"));
        QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown[0].text.contains(QStringLiteral("太大")), qPrintable(shown[0].text));
        QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(StepZoom(200.0f, +1)));
        QVERIFY(form.Image1()->isVisible());
        QVERIFY(form.Image2()->isHidden());
        QCOMPARE(v.content(), QSize(2000, 2000));

        // A rendering in front.
        v.command("OldSizeMenu");
        v.zoom(QStringLiteral("+"));
        const uchar* rendering = form.Image2()->picture().pixels().constBits();
        form.viewer().SetZoomFactor(200.0f);
        v.zoom(QStringLiteral("+"));
        shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].caption, QStringLiteral("Vorlamo"));
        QCOMPARE(Bits(form.viewer().ZoomFactor()), Bits(StepZoom(200.0f, +1)));
        QVERIFY(form.Image2()->isVisible());
        QVERIFY(form.Image1()->isHidden());
        QCOMPARE(form.Image2()->size(), QSize(2200, 2200));
        QCOMPARE(form.Image2()->picture().pixels().constBits(), rendering);
        QCOMPARE(v.content(), QSize(2200, 2200));
    }

    void firstPaintIsTheWholeDecodesPart_data() {
        QTest::addColumn<double>("x"); // the pane's scroll position, 0..1 of its range
        QTest::addColumn<double>("y");
        QTest::newRow("top left") << 0.0 << 0.0;
        QTest::newRow("middle") << 0.5 << 0.5;
        QTest::newRow("bottom right") << 1.0 << 1.0;
    }

    // The pane's first paint shows exactly what a whole decode has there,
    // wherever the pane was scrolled to (the scroll position stays when the
    // next picture has the same size). Scrolling on at once shows the rows
    // the background has not reached yet, waited for, not half drawn; and
    // the picture once whole is the whole decode, pixel for pixel.
    void firstPaintIsTheWholeDecodesPart() {
        QFETCH(double, x);
        QFETCH(double, y);
        Viewer v;
        const QByteArray second = LargeJpeg(2);
        v.cat.addPicture(0, QStringLiteral("first"), LargeJpeg(1));
        v.cat.addPicture(0, QStringLiteral("second"), second);
        QVERIFY(v.start());
        QScrollArea* pane = v.form->ScrollBox1();
        v.select(QStringLiteral("first"));
        ScrollTo(pane, x, y);
        const QImage whole = DecodeJpeg(second);

        v.select(QStringLiteral("second"));
        QCOMPARE(Shown(pane), PartInPane(whole, pane));
        ScrollTo(pane, 1.0 - x, 1.0 - y);
        QCOMPARE(Shown(pane), PartInPane(whole, pane));
        QCOMPARE(v.form->Image1()->picture().pixels(), whole);
        QCoreApplication::processEvents();
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    void wholePictureRightAfterSelection_data() {
        QTest::addColumn<bool>("painted");
        QTest::newRow("before the first paint") << false;
        QTest::newRow("after the first paint") << true;
    }

    // Zoom (and copy, wallpaper, print, which take the same pixels) acts on
    // the whole picture even while its decode is still under way.
    void wholePictureRightAfterSelection() {
        QFETCH(bool, painted);
        Viewer v;
        const QByteArray bytes = LargeJpeg(3);
        v.cat.addPicture(0, QStringLiteral("large"), bytes);
        QVERIFY(v.start());
        v.select(QStringLiteral("large"));
        if (painted)
            Shown(v.form->ScrollBox1());
        v.zoom(QStringLiteral("-"));

        const QImage whole = DecodeJpeg(bytes);
        const float factor = StepZoom(1.0f, -1);
        QCOMPARE(v.form->Image2()->picture().pixels(),
                 RenderZoomed(whole, ZoomedSize(whole.size(), factor)));
        QCOMPARE(v.form->Image1()->picture().pixels(), whole);
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // Going through large pictures faster than they decode: each one given up
    // is dropped (no crash, nothing of it shown), the last one chosen is on
    // screen and whole; closing the window in the middle of a decode is safe.
    void quickSwitchingShowsTheLastChosen() {
        Viewer v;
        QList<QByteArray> pictures;
        for (int i = 0; i < 4; ++i) {
            pictures << LargeJpeg(10 + i);
            v.cat.addPicture(0, QStringLiteral("p%1").arg(i), pictures.last());
        }
        QVERIFY(v.start());
        QScrollArea* pane = v.form->ScrollBox1();
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < 4; ++i) {
                v.select(QStringLiteral("p%1").arg(i));
                Shown(pane);
                ScrollTo(pane, 0.1 * i, 0.2 * i);
            }
        }
        const QImage last = DecodeJpeg(pictures.last());
        QCOMPARE(v.form->Image1()->picture().storedBytes(), pictures.last());
        QCOMPARE(Shown(pane), PartInPane(last, pane));
        QTest::qWait(50);
        QCOMPARE(v.form->Image1()->picture().pixels(), last);
        QCOMPARE(Shown(pane), PartInPane(last, pane));
        QVERIFY(Prompts::TakeShown().isEmpty());

        v.select(QStringLiteral("p0"));
        Shown(pane);
        v.form.reset();
    }

    // A decode that fails is told once, whether the pane or a command wanting
    // the whole picture meets the failure first.
    void failureToldOnce() {
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("bad"), UndefinedQuantTable());
        QVERIFY(v.start());
        v.select(QStringLiteral("bad"));
        v.zoom(QStringLiteral("+"));
        QCOMPARE(Prompts::TakeShown().size(), 1);
        Shown(v.form->ScrollBox1());
        QCoreApplication::processEvents();
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // A picture larger than the pane scrolls; a smaller one sits at the top left.
    void paneScrolls() {
        Viewer v;
        v.cat.addPicture(0, QStringLiteral("large"), Jpeg(1500, 1200));
        v.cat.addPicture(0, QStringLiteral("small"), Bmp(105, 105), QStringLiteral(".bmp"));
        QVERIFY(v.start());
        v.form->form().resize(800, 600);
        QScrollArea* pane = v.form->ScrollBox1();

        v.select(QStringLiteral("large"));
        QCOMPARE(v.content(), QSize(1500, 1200));
        QCOMPARE(pane->horizontalScrollBar()->maximum(), 1500 - pane->viewport()->width());
        QCOMPARE(pane->verticalScrollBar()->maximum(), 1200 - pane->viewport()->height());
        pane->horizontalScrollBar()->setValue(300);

        v.select(QStringLiteral("small"));
        QCOMPARE(v.content(), QSize(105, 105));
        QCOMPARE(pane->horizontalScrollBar()->maximum(), 0);
        QCOMPARE(pane->verticalScrollBar()->maximum(), 0);
        QCOMPARE(pane->widget()->pos(), QPoint(0, 0));
        QCOMPARE(v.form->Image1()->pos(), QPoint(0, 0));
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    PictureViewerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_picture_viewer.moc"
