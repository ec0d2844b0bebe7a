// A JPEG decoded in stages (the rows wanted first, the rest in the
// background) gives exactly the bitmap of a decode in one go, whatever rows
// are wanted first, for every layout of blocks a file can have.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include <jpeglib.h>

#include <QColor>
#include <QImage>

#include "picture/JpegCodec.h"
#include "picture/StagedJpeg.h"
#include "support/LibjpegWriter.h"
#include "support/Pictures.h"

namespace {

constexpr int Width = 301;
constexpr int Height = 437;

using Pictures::Detailed;

// How a file lays out its blocks.
struct Layout {
    const char* name;
    int components; // 1 grayscale, 3 YCbCr, 4 CMYK (with Adobe's marker)
    int h = 2;      // sampling of the first component; the others 1 x 1
    int v = 2;
    int restartRows = 0; // a restart marker every so many rows of blocks
    bool progressive = false;
};

void PrintTo(const Layout& layout, std::ostream* os) {
    *os << layout.name;
}

// Made by libjpeg itself: EncodeJpeg writes only baseline 4:2:0.
QByteArray Encode(const QImage& rgb, const Layout& layout) {
    const J_COLOR_SPACE space =
        layout.components == 1 ? JCS_GRAYSCALE : (layout.components == 3 ? JCS_RGB : JCS_CMYK);
    const auto row = [&](int y, JSAMPLE* out) {
        for (int x = 0; x < rgb.width(); ++x, out += layout.components) {
            const uchar* p = rgb.constScanLine(y) + 3 * x;
            if (layout.components == 1) {
                out[0] = JSAMPLE((p[0] + p[1] + p[2]) / 3);
            } else if (layout.components == 3) {
                std::copy(p, p + 3, out);
            } else {
                out[0] = p[0];
                out[1] = p[1];
                out[2] = p[2];
                out[3] = JSAMPLE(255 - x % 256);
            }
        }
    };
    return LibjpegWrite(rgb.width(), rgb.height(), space, row, [&](jpeg_compress_struct& cinfo) {
        jpeg_set_quality(&cinfo, 90, TRUE);
        if (layout.components > 1) {
            cinfo.comp_info[0].h_samp_factor = layout.h;
            cinfo.comp_info[0].v_samp_factor = layout.v;
            for (int c = 1; c < layout.components; ++c) {
                cinfo.comp_info[c].h_samp_factor = 1;
                cinfo.comp_info[c].v_samp_factor = 1;
            }
        }
        cinfo.restart_in_rows = layout.restartRows;
        if (layout.progressive) {
            jpeg_simple_progression(&cinfo);
        }
    });
}

// libjpeg's own whole decode to RGB, with nothing of the program's in between.
QImage PlainDecode(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    QImage image(int(cinfo.output_width), int(cinfo.output_height), QImage::Format_RGB888);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return image;
}

const Layout Layouts[] = {
    {"YCbCr420", 3, 2, 2},  {"YCbCr422", 3, 2, 1},
    {"YCbCr444", 3, 1, 1},  {"YCbCr440", 3, 1, 2},
    {"YCbCr411", 3, 4, 1},  {"Bands32Rows", 3, 1, 4},
    {"Grayscale", 1, 1, 1}, {"Restarts", 3, 2, 2, 1},
    {"Cmyk", 4, 1, 1},      {"Progressive", 3, 2, 2, 0, true},
};

// The rows a view wants first, then another run of rows, before the whole:
// at the top; in the middle (the rows above are passed over); at the bottom
// edge; all of them; and the whole picture at once with no rows first.
struct Wanted {
    int top;
    int bottom;
    int laterTop;
    int laterBottom;
};
const Wanted Orders[] = {
    {0, 60, 380, 437}, {200, 260, 0, 50}, {405, 437, 150, 420}, {0, 437, 10, 20}, {-1, -1, 0, 0},
};

// What the wanted rows show, then the whole picture, against the reference.
void ExpectStagesGive(const QByteArray& bytes, const QImage& reference) {
    for (const Wanted& w : Orders) {
        SCOPED_TRACE(testing::Message() << "rows " << w.top << ".." << w.bottom << ", then "
                                        << w.laterTop << ".." << w.laterBottom);
        StagedJpeg staged(bytes);
        if (w.top >= 0) {
            for (const QRect rows : {QRect(0, w.top, Width, w.bottom - w.top),
                                     QRect(0, w.laterTop, Width, w.laterBottom - w.laterTop)}) {
                staged.need(rows.top(), rows.bottom() + 1);
                // A part of the columns too, as a scrolled pane draws it.
                const QRect part = rows.adjusted(17, 0, -40, 0);
                ASSERT_EQ(staged.part(part), reference.copy(part));
            }
        }
        ASSERT_EQ(staged.whole(), reference);
        EXPECT_TRUE(staged.unreportedFailure().isEmpty());
    }
}

class Stages : public testing::TestWithParam<Layout> {};

TEST_P(Stages, GiveTheWholeDecodePixelForPixel) {
    const QByteArray bytes = Encode(Detailed(Width, Height), GetParam());
    const QImage whole = DecodeJpeg(bytes);
    if (GetParam().components != 4) {
        // libjpeg converts CMYK to nothing; the program does, as its own test says.
        ASSERT_EQ(whole, PlainDecode(bytes));
    }
    ExpectStagesGive(bytes, whole);
}

INSTANTIATE_TEST_SUITE_P(Layouts, Stages, testing::ValuesIn(Layouts),
                         [](const auto& info) { return std::string(info.param.name); });

// A file whose data ends early: a whole decode shows the rows that arrived and
// stops two bands later; the staged one must stop at the same row, also when
// the data ends among the rows it passed over.
TEST(Stages, DataEndingEarlyGivesTheWholeDecode) {
    for (const Layout& layout : {Layouts[0], Layouts[2], Layouts[7]}) {
        const QByteArray bytes = Encode(Detailed(Width, Height), layout);
        for (const int percent : {20, 45, 70, 95}) {
            SCOPED_TRACE(testing::Message() << layout.name << ", " << percent << "% of the data");
            const QByteArray cut = bytes.left(bytes.size() * percent / 100);
            const QImage whole = DecodeJpeg(cut);
            ExpectStagesGive(cut, whole);
            // The rows past the end really are black (with restart markers
            // libjpeg goes on looking for the next one and fills them in).
            if (percent < 90 && layout.restartRows == 0) {
                const uchar* last = whole.constScanLine(Height - 1);
                EXPECT_TRUE(std::all_of(last, last + 3 * Width, [](uchar c) { return c == 0; }));
            }
        }
    }
}

// Bytes whose header reads but whose decode fails: every request throws, and
// the failure is told once, by whoever comes first.
TEST(Stages, AFailureIsThrownAlwaysAndToldOnce) {
    QByteArray bytes = EncodeJpeg(Detailed(64, 48), 90);
    // The first component names a quantisation table that no DQT defines.
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    bytes[sof + 12] = 3;

    StagedJpeg drawnFirst(bytes);
    EXPECT_THROW(drawnFirst.need(0, 16), PictureError);
    EXPECT_TRUE(drawnFirst.failed());
    EXPECT_THROW(drawnFirst.need(0, 16), PictureError);
    EXPECT_TRUE(drawnFirst.unreportedFailure().startsWith(QStringLiteral("JPEG error #")));
    EXPECT_TRUE(drawnFirst.unreportedFailure().isEmpty());
    EXPECT_THROW(drawnFirst.whole(), PictureError);
    EXPECT_TRUE(drawnFirst.finished().isFinished());

    // The whole picture asked for first: its caller tells the user.
    StagedJpeg wantedWhole(bytes);
    EXPECT_THROW(wantedWhole.whole(), PictureError);
    EXPECT_THROW(wantedWhole.need(0, 16), PictureError);
    EXPECT_TRUE(wantedWhole.unreportedFailure().isEmpty());
}

// Pictures given up while their rest is decoded (a user going quickly through
// a folder): nothing waits for them, nothing is left behind, and the one kept
// still comes out whole. Run under AddressSanitizer in CI.
TEST(Stages, GivingUpARunningDecodeIsSafe) {
    const QImage source = Detailed(1800, 1200);
    const QByteArray bytes = Encode(source, Layouts[0]);
    const QImage whole = DecodeJpeg(bytes);
    for (int i = 0; i < 6; ++i) {
        auto staged = std::make_unique<StagedJpeg>(bytes);
        staged->need(i * 150, i * 150 + 100);
    }
    StagedJpeg kept(bytes);
    kept.need(600, 700);
    std::vector<std::unique_ptr<StagedJpeg>> given;
    for (int i = 0; i < 3; ++i) {
        given.push_back(std::make_unique<StagedJpeg>(bytes));
        given.back()->need(0, 40);
    }
    given.clear();
    EXPECT_EQ(kept.whole(), whole);
}

} // namespace
