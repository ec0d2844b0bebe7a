// The command icons of the menus and the tool bar.
#include "ui/CommandIcons.h"

#include <climits>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>
#include <vector>

namespace {

// The gaps below 31 (1, 3, 4, 7, 9, 11, 18, 29) are listed again in
// unusedAndOutOfRangeIndexesGiveNullIcons: an index that gains an icon must move from there to
// here.
const std::vector<int> Used = {0,  2,  5,  6,  8,  10, 12, 13, 14, 15, 16, 17,
                               19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};

// Stops at the first pixel with any alpha. An image without pixels counts as transparent too.
bool FullyTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() != 0)
                return false;
    return true;
}

// One fixed format with alpha, so that the pairwise comparison sees pixels and not differences of
// format.
QImage Rendering(int index, int size) {
    return CommandIcon(index).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

class CommandIconsTest : public QObject {
    Q_OBJECT

private slots:
    void usedIndexesAreDrawnAndDistinct() {
        std::vector<QImage> drawn;
        for (int index : Used) {
            QVERIFY2(!CommandIcon(index).isNull(), qPrintable(QString::number(index)));
            for (int size : {16, 32}) {
                const QImage image = Rendering(index, size);
                // QIcon::pixmap may return less than the size asked for, so the size is checked
                // before the pixels.
                QCOMPARE(image.size(), QSize(size, size));
                QVERIFY2(!FullyTransparent(image),
                         qPrintable(QStringLiteral("icon %1 at %2").arg(index).arg(size)));
            }
            // Pushed in the order of Used, so that drawn[a] is the icon of Used[a] in the message
            // below.
            drawn.push_back(Rendering(index, 16));
        }
        // Each pair once: 23 icons give 253 comparisons.
        for (size_t a = 0; a < drawn.size(); ++a)
            for (size_t b = a + 1; b < drawn.size(); ++b)
                QVERIFY2(drawn[a] != drawn[b],
                         qPrintable(QStringLiteral("icons %1 and %2").arg(Used[a]).arg(Used[b])));
    }

    void unusedAndOutOfRangeIndexesGiveNullIcons() {
        // The two int limits catch a range check whose arithmetic would overflow.
        for (int index : {1, 3, 4, 7, 9, 11, 18, 29, -1, 31, 1000, INT_MIN, INT_MAX})
            QVERIFY2(CommandIcon(index).isNull(), qPrintable(QString::number(index)));
    }

    void iconsAreBuiltOnce() {
        // Icons built separately have different cache keys, so equal keys mean that both calls
        // share one icon.
        for (int index : Used)
            QCOMPARE(CommandIcon(index).cacheKey(), CommandIcon(index).cacheKey());
    }

    // With COMMAND_ICONS_SHEET naming a PNG file, writes every icon enlarged 4x
    // (the 16 x 16 rendering, and the 32 x 32 one at 2x beside it) for a visual check.
    void contactSheet() {
        const QString path = qEnvironmentVariable("COMMAND_ICONS_SHEET");
        if (path.isEmpty())
            QSKIP("set COMMAND_ICONS_SHEET to write the contact sheet");
        const int cell = 64, columns = 6, label = 16, gap = 8;
        const int width = 2 * cell + gap;
        // Rounded up: 23 icons give 28 / 6 = 4 rows.
        const int rows = int(Used.size() + columns - 1) / columns;
        QImage sheet(columns * (width + gap) + gap, rows * (cell + label + gap) + gap,
                     QImage::Format_ARGB32);
        sheet.fill(QColor(236, 236, 236));
        QPainter p(&sheet);
        for (size_t i = 0; i < Used.size(); ++i) {
            // Icon 7 stands in column 1, row 1: x = 8 + 144 = 152, y = 8 + 88 = 96.
            const int x = gap + int(i % columns) * (width + gap);
            const int y = gap + int(i / columns) * (cell + label + gap);
            p.drawText(QRect(x, y, width, label), Qt::AlignLeft, QString::number(Used[i]));
            p.drawImage(QRect(x, y + label, cell, cell), Rendering(Used[i], 16));
            p.drawImage(QRect(x + cell + gap, y + label, cell, cell), Rendering(Used[i], 32));
        }
        p.end();
        QVERIFY2(sheet.save(path), qPrintable(path));
    }
};

QTEST_MAIN(CommandIconsTest)
#include "test_command_icons.moc"
