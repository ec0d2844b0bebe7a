// The window moved to a screen of another pixel ratio: the picture on screen
// is drawn for that screen at once, one picture pixel on one of its pixels.
// Two virtual screens side by side, the second at twice the first's ratio.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"
#include "ui/CommandContext.h"
#include "ui/FolderGrid.h"
#include "ui/FolderGridModel.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

// Runs the main window on two virtual screens and moves it from one to the other and back,
// checking after each move that picture and tiles fit the new pixel ratio. main writes the
// screens' description and sets Qt's environment variables before it makes the application, since
// the platform is set up at that point. Each test then finds its screens by ratio and builds a
// catalogue and window of its own.
class ScreenChangeTest : public QObject {
    Q_OBJECT

    static QScreen* ScreenAt(qreal ratio) {
        // Comparing the ratios exactly is sound, as 1 and 2 have exact floating-point values. With
        // no such screen the result is null, and the callers stop there.
        for (QScreen* screen : QGuiApplication::screens())
            if (screen->devicePixelRatio() == ratio)
                return screen;
        return nullptr;
    }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }

    void thePictureFollowsTheScreensRatio() {
        QScreen* single = ScreenAt(1);
        QScreen* twice = ScreenAt(2);
        QVERIFY(single && twice);
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("p"), Pictures::FlatBmp({121, 87}, Qt::blue),
                       QStringLiteral(".bmp"));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        // Fixes the starting screen, so that the first sizes do not depend on where the window
        // opened. The native window behind windowHandle() must exist by now, hence start() first.
        form.form().windowHandle()->setScreen(single);
        form.select(form.node(QStringLiteral("p")));
        PictureView* image = form.Image1();
        QCOMPARE(image->size(), QSize(121, 87));

        form.form().windowHandle()->setScreen(twice);
        QCOMPARE(image->devicePixelRatioF(), 2.0);
        QCOMPARE(image->drawnSize(), QSize(121, 87));
        // Halving the odd sides gives 60.5 by 43.5, which the widget takes as 61 by 44, while
        // drawnSize() still counts the picture's own 121 by 87 pixels.
        QCOMPARE(image->size(), QSize(61, 44));
        QCOMPARE(form.ScrollBox1()->widget()->size(), image->size());

        form.form().windowHandle()->setScreen(single);
        // Going back must start from the picture again: doubling the rounded 61 by 44 would give
        // 122 by 88.
        QCOMPARE(image->size(), QSize(121, 87));
    }

    // A folder's tiles are drawn anew for the screen: the same size on it,
    // twice the pixels on the second.
    void theGridsTilesFollowTheScreensRatio() {
        QScreen* single = ScreenAt(1);
        QScreen* twice = ScreenAt(2);
        QVERIFY(single && twice);
        TestCatalogue cat;
        const qint32 folder = cat.addFolder(0, QStringLiteral("相册"));
        const qint32 picture = cat.addPicture(folder, QStringLiteral("p"),
                                              EncodeJpeg(Pictures::Detailed(640, 480), 85));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.form().windowHandle()->setScreen(single);
        form.select(form.node(QStringLiteral("相册")));
        FolderGrid& grid = *form.context().grid;
        QVERIFY(grid.isVisible());
        // Looks the row up and reads the pixmap anew on each call, so the polling checks below see
        // a tile as soon as it is replaced.
        const auto tile = [&] {
            const FolderGridModel& model = grid.gridModel();
            return model.index(model.rowOf(picture))
                .data(FolderGridModel::ThumbnailRole)
                .value<QPixmap>();
        };
        QTRY_VERIFY(!tile().isNull());
        const QPixmap onSingle = tile();
        QCOMPARE(onSingle.devicePixelRatio(), 1.0);
        QCOMPARE(std::max(onSingle.width(), onSingle.height()), grid.gridModel().tileSide());

        form.form().windowHandle()->setScreen(twice);
        QCOMPARE(grid.devicePixelRatioF(), 2.0);
        QTRY_COMPARE(tile().devicePixelRatio(), 2.0);
        QCOMPARE(tile().deviceIndependentSize(), onSingle.deviceIndependentSize());
        QCOMPARE(tile().size(), onSingle.size() * 2);

        form.form().windowHandle()->setScreen(single);
        // A pixmap is null while it is made anew.
        QTRY_VERIFY(!tile().isNull() && tile().devicePixelRatio() == 1.0);
        QCOMPARE(tile().size(), onSingle.size());
    }
};

int main(int argc, char** argv) {
    // Two screens of the offscreen platform, the second scaled twice.
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    // Both screens state 96 dpi, so the ratios come from the scale factors alone, which are
    // matched to the screens by name.
    file.write(R"({"screens": [
        {"name": "single", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
        {"name": "twice", "x": 1024, "y": 0, "width": 2048, "height": 1536, "logicalDpi": 96}]})");
    // Closing writes out what is buffered, so the platform finds the whole text when it reads the
    // file.
    file.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + config.toLocal8Bit());
    qputenv("QT_SCREEN_SCALE_FACTORS", "single=1;twice=2");
    // An inherited global factor multiplies those of the screens: with 2 they would be 2 and 4,
    // and no screen of ratio 1 would be found.
    qunsetenv("QT_SCALE_FACTOR");
    QApplication app(argc, argv);
    ScreenChangeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_screen_change.moc"
