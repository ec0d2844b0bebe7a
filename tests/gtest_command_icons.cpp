/*
 * Checks CommandIcon(): used indexes give drawn icons that differ from one another, other numbers
 * give null icons, and asking twice gives the same icon. The used indexes stand in one table, and
 * the null test lists the remaining numbers from 0 to 30, so an index that comes into use must
 * move from one list to the other. The fixture provides the application object that pixmaps need.
 * The last test checks no icon; it draws a sheet of them on request.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "ui/CommandIcons.h"

namespace {

const std::vector<int> kUsed = {0,  2,  5,  6,  8,  10, 12, 13, 14, 15, 16, 17,
                                19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30};

class CommandIcons : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one application object per process, so one that exists already is used. The
        // platform is set only when the caller chose none, which lets the tests run without a
        // display.
        if (QGuiApplication::instance() == nullptr) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
                qputenv("QT_QPA_PLATFORM", "offscreen");
            }
            // QGuiApplication keeps referring to argc and argv as long as it lives, so they are
            // static like it.
            static int argc = 1;
            static char name[] = "gtest_command_icons";
            static char* argv[] = {name, nullptr};
            // Kept for the whole run: the icon cache outlives the test suite.
            static QGuiApplication app(argc, argv);
        }
    }
};

// One pixel with some alpha is enough for false. An image without pixels counts as transparent, so
// a failed rendering does not pass as drawn.
bool FullyTransparent(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() != 0) {
                return false;
            }
        }
    }
    return true;
}

// Images of different formats compare unequal, so all are brought to one format before the icons
// are compared.
QImage Rendering(int index, int size) {
    return CommandIcon(index).pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(CommandIcons, UsedIndexesAreDrawnAndDistinct) {
    std::vector<QImage> drawn;
    for (int index : kUsed) {
        SCOPED_TRACE(index);
        const QIcon icon = CommandIcon(index);
        ASSERT_FALSE(icon.isNull());
        for (int size : {16, 32}) {
            const QImage image = Rendering(index, size);
            EXPECT_EQ(image.size(), QSize(size, size));
            EXPECT_FALSE(FullyTransparent(image)) << "size " << size;
        }
        drawn.push_back(Rendering(index, 16));
    }
    // Each pair is compared once: 23 icons make 253 comparisons.
    for (size_t a = 0; a < drawn.size(); ++a) {
        for (size_t b = a + 1; b < drawn.size(); ++b) {
            EXPECT_NE(drawn[a], drawn[b]) << "icons " << kUsed[a] << " and " << kUsed[b];
        }
    }
}

TEST_F(CommandIcons, UnusedAndOutOfRangeIndexesGiveNullIcons) {
    for (int index : {1, 3, 4, 7, 9, 11, 18, 29, -1, 31, 1000, INT_MIN, INT_MAX}) {
        EXPECT_TRUE(CommandIcon(index).isNull()) << "index " << index;
    }
}

TEST_F(CommandIcons, IconsAreBuiltOnce) {
    for (int index : kUsed) {
        // Copies of one icon share a cache key, while an icon built anew gets another.
        EXPECT_EQ(CommandIcon(index).cacheKey(), CommandIcon(index).cacheKey()) << index;
    }
}

// With COMMAND_ICONS_SHEET naming a PNG file, writes every icon enlarged 4x (the
// 16 x 16 rendering, and the 32 x 32 one at 2x beside it) for a visual check.
TEST_F(CommandIcons, ContactSheet) {
    const QString path = qEnvironmentVariable("COMMAND_ICONS_SHEET");
    if (path.isEmpty()) {
        GTEST_SKIP() << "set COMMAND_ICONS_SHEET to write the contact sheet";
    }
    const int cell = 64, columns = 6, label = 16, gap = 8;
    const int width = 2 * cell + gap;
    // Rounded up: 23 icons in 6 columns need (23 + 5) / 6 = 4 rows.
    const int rows = int(kUsed.size() + columns - 1) / columns;
    QImage sheet(columns * (width + gap) + gap, rows * (cell + label + gap) + gap,
                 QImage::Format_ARGB32);
    sheet.fill(QColor(236, 236, 236));
    QPainter p(&sheet);
    for (size_t i = 0; i < kUsed.size(); ++i) {
        const int x = gap + int(i % columns) * (width + gap);
        const int y = gap + int(i / columns) * (cell + label + gap);
        p.drawText(QRect(x, y, width, label), Qt::AlignLeft, QString::number(kUsed[i]));
        p.drawImage(QRect(x, y + label, cell, cell), Rendering(kUsed[i], 16));
        p.drawImage(QRect(x + cell + gap, y + label, cell, cell), Rendering(kUsed[i], 32));
    }
    // Drawing must have ended before the image is saved.
    p.end();
    ASSERT_TRUE(sheet.save(path)) << path.toStdString();
}

} // namespace
