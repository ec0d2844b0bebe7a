// One picture pixel on one pixel of the screen, whatever the screen's pixel
// ratio: CTest runs this at QT_SCALE_FACTOR 1 and 2, and on a screen of
// pixel ratio 2.
#include "picture/BmpCodec.h"
#include "picture/Zoom.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTest>
#include <QtMath>

namespace {

// Different in every pixel: a picture scaled or shifted by one pixel differs.
QImage Detailed(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 2, y * 2, (x * 7 + y * 13) % 256));
    return image;
}

} // namespace

class DevicePixelsTest : public QObject {
    Q_OBJECT

    qreal ratio = 1;
    // The extent in the pane's coordinates of size pixels of the screen.
    QSize Logical(QSize size) const {
        return QSize(qCeil(size.width() / ratio), qCeil(size.height() / ratio));
    }

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    }

    // The first window fits the screen's available area at any scale
    // factor, its title bar on it; where the area holds it, at its own size.
    void firstWindowOnScreen() {
        TestCatalogue cat;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        const TForm1& window = form.form();
        const QRect area = window.screen()->availableGeometry();
        QVERIFY2(area.contains(window.frameGeometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4")
                                .arg(window.frameGeometry().x())
                                .arg(window.frameGeometry().y())
                                .arg(window.frameGeometry().width())
                                .arg(window.frameGeometry().height())));
        if (area.width() >= 800 && area.height() >= 600)
            QCOMPARE(window.size(), QSize(761, 530));
        else
            QVERIFY(window.width() < 761 || window.height() < 530);
    }

    void naturalAndZoomed() {
        const QImage detail = Detailed(121, 87);
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("detail"), EncodeBmp(detail), QStringLiteral(".bmp"));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(form.node(QStringLiteral("detail")));
        PictureView* image = form.Image1();
        QCOMPARE(image->devicePixelRatioF(), ratio);
        QCOMPARE(image->drawnSize(), QSize(121, 87));
        QCOMPARE(image->size(), Logical(QSize(121, 87)));
        QCOMPARE(form.ScrollBox1()->widget()->size(), image->size());
        // Sharp: the screen holds the picture's own pixels.
        QImage shown = image->grab().toImage();
        QCOMPARE(shown.devicePixelRatio(), ratio);
        shown.setDevicePixelRatio(1);
        QCOMPARE(shown.copy(0, 0, 121, 87).convertToFormat(QImage::Format_RGB32), detail);
        QCOMPARE(form.statusPanel(StatusPanel::Zoom)->text(), QStringLiteral("100%"));

        // Zoom factors count pixels of the screen too.
        form.trigger("ZoomOutMenu");
        const QSize zoomed = ZoomedSize(QSize(121, 87), StepZoom(1.0f, +1));
        QCOMPARE(form.Image2()->drawnSize(), zoomed);
        QCOMPARE(form.Image2()->size(), Logical(zoomed));
        QCOMPARE(form.Image2()->grab().toImage().size(),
                 (QSizeF(Logical(zoomed)) * ratio).toSize());
        QCOMPARE(form.statusPanel(StatusPanel::Zoom)->text(), QStringLiteral("110%"));
        form.trigger("OldSizeMenu");
        QCOMPARE(image->size(), Logical(QSize(121, 87)));
    }

    void fitted() {
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("big"), Quarters::Jpeg(1600, 1200));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(form.node(QStringLiteral("big")));
        form.trigger("FitWindowMenu");
        const QSize pane = form.ScrollBox1()->maximumViewportSize();
        const QSize fitted = FittedSize(
            QSize(1600, 1200), QSize(int(pane.width() * ratio), int(pane.height() * ratio)));
        PictureView* image = form.Image1();
        QCOMPARE(image->drawnSize(), fitted);
        QCOMPARE(image->size(), Logical(fitted));
        QCOMPARE(form.statusPanel(StatusPanel::Zoom)->text(),
                 QStringLiteral("适合窗口 (%1%)").arg(qRound(100.0 * fitted.width() / 1600)));
        QVERIFY(Quarters::ShownIn(image->grab().toImage(), QRect(QPoint(0, 0), fitted)));
    }
};

QTEST_MAIN(DevicePixelsTest)
#include "test_device_pixels.moc"
