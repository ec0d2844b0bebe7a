/*
 * Tests the way from stored bytes to pixels: the JPEG and BMP codecs, Picture on top of them,
 * zooming, turning by Exif orientation and fitting to a pane. The inputs are made in code: the
 * encoders give valid bytes, and helpers then cut, overwrite or extend them. Lossless results are
 * compared exactly, lossy ones by mean channel difference, by a tolerance or by the nearest of a
 * few far-apart colours. The tests share only constant data, so they can run in any order or
 * alone.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include <jpeglib.h>

#include <QColor>
#include <QPainter>

#include "picture/BmpCodec.h"
#include "picture/ExifOrientation.h"
#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "support/LibjpegWriter.h"

namespace {

// A small picture with gradients and detail, so codec faults show in the pixels.
QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Red grows to the right and green downwards, so a shifted or mirrored result differs;
            // blue repeats every 64 pixels along the diagonal and supplies the fine detail.
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) % 64 * 4));
        }
    }
    return image;
}

// Mean absolute difference of the RGB channels, for lossy round trips.
double MeanDifference(const QImage& a, const QImage& b) {
    // Both sides get the same three-byte layout, so the loops can compare byte by byte. The images
    // must have the same size and at least one pixel: the loops and the divisor take the left
    // one's measures.
    const QImage left = a.convertToFormat(QImage::Format_RGB888);
    const QImage right = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        // Runs over width × 3 bytes and not over the whole line, which may end in padding with
        // arbitrary content.
        for (int x = 0; x < left.width() * 3; ++x) {
            sum += std::abs(left.constScanLine(y)[x] - right.constScanLine(y)[x]);
        }
    }
    return sum / (left.width() * 3.0 * left.height());
}

// A JPEG in a colour space EncodeJpeg never writes (grayscale, CMYK), made by libjpeg itself.
QByteArray RawJpeg(int width, int height, int components, J_COLOR_SPACE space,
                   const std::vector<JSAMPLE>& samples) {
    // Samples of one row. The vector must hold this many for each of the rows, since the copy
    // below does not check.
    const std::size_t line = std::size_t(width) * components;
    return LibjpegWrite(
        width, height, space,
        [&](int y, JSAMPLE* row) { std::copy_n(samples.data() + y * line, line, row); },
        [](jpeg_compress_struct& c) { jpeg_set_quality(&c, 95, TRUE); });
}

// Offset of the first byte after the marker 0xFF kind, or -1.
qsizetype AfterMarker(const QByteArray& bytes, uchar kind) {
    // Finds the first place where the two bytes stand together. The offset returned is that of the
    // segment's length field, from which callers count on to the field they want.
    const qsizetype at = bytes.indexOf(QByteArray("\xff") + char(kind));
    return at < 0 ? -1 : at + 2;
}

// A valid header claiming 65500 × 65500 pixels over the data of a small picture.
QByteArray HugeHeaderJpeg() {
    QByteArray bytes = EncodeJpeg(PhotoLike(16, 16), 90);
    // 0xC0 is the baseline frame header, the kind EncodeJpeg writes; the size is read from there
    // before any pixel is decoded.
    const qsizetype sof = AfterMarker(bytes, 0xC0);
    // length (2), precision (1), then height and width, big-endian.
    for (qsizetype at : {sof + 3, sof + 5}) {
        // 0xFFDC is 255 × 256 + 220 = 65500, written once for the height and once for the width.
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    return bytes;
}

// Built on first use and then shared by the tests, which only read it.
const QImage& Source() {
    static const QImage image = PhotoLike(64, 48);
    return image;
}

} // namespace

// ---- Bad bytes: an error or a picture, never a crash -------------------------

enum class Outcome {
    HeaderError,    // FromStored throws
    Picture,        // FromStored succeeds and pixels() gives the picture
    PictureOrError, // pixels() gives a picture of the header's size or throws
    PixelsError,    // FromStored succeeds, pixels() throws
};

struct BadCase {
    const char* name;
    // A function and not the bytes themselves, so each input is built when its test runs instead
    // of while the program starts. Lambdas fit here as long as they capture nothing.
    QByteArray (*bytes)();
    const char* ext;
    Outcome outcome;
    const char* errorStart; // expected start of the error text, when there is one
};

// GoogleTest finds this function by the parameter's type and prints the case's name in messages;
// it has to stay in the same namespace as BadCase.
void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray ScanCorrupted() {
    QByteArray bytes = EncodeJpeg(PhotoLike(128, 96), 90);
    const qsizetype sos = AfterMarker(bytes, 0xDA);
    // A fixed seed: the damage is the same in every run, so a failure can be repeated.
    std::mt19937 random(7);
    // Every third byte of the compressed data is overwritten. The first 40 bytes after the marker
    // are spared, which covers the scan header, and so are the last two, the end marker: the file
    // stays well-formed around its broken data.
    for (qsizetype i = sos + 40; i < bytes.size() - 2; i += 3) {
        bytes[i] = char(random());
    }
    return bytes;
}

QByteArray RandomBytes() {
    // Seeded as well, so the bytes that must be refused under both extensions are the same each
    // time.
    std::mt19937 random(11);
    QByteArray bytes(4096, Qt::Uninitialized);
    for (char& c : bytes) {
        c = char(random());
    }
    return bytes;
}

// The extension chooses the decoder, so valid bytes under the wrong one are header errors too.
// Where a JPEG is cut decides the outcome: after 20 bytes the header is incomplete and FromStored
// throws, while 300 bytes missing at the end still give a picture. The huge header claims 65500 ×
// 65500 = 4,290,250,000 pixels, far above the limit of 268,435,456, and must be refused before the
// pixels are asked for.
const BadCase BadCases[] = {
    {"EmptyJpeg", [] { return QByteArray(); }, ".jpg", Outcome::HeaderError, "JPEG error #"},
    {"EmptyBmp", [] { return QByteArray(); }, ".bmp", Outcome::HeaderError,
     "Bitmap image is not valid"},
    {"TruncatedJpegHeader", [] { return EncodeJpeg(Source(), 90).left(20); }, ".jpg",
     Outcome::HeaderError, "JPEG error #"},
    {"TruncatedJpegData", [] { return EncodeJpeg(Source(), 90).chopped(300); }, ".jpg",
     Outcome::Picture, nullptr},
    {"CorruptJpegData", ScanCorrupted, ".jpg", Outcome::PictureOrError, "JPEG error #"},
    {"BmpUnderJpg", [] { return EncodeBmp(Source()); }, ".jpg", Outcome::HeaderError,
     "JPEG error #53: Not a JPEG file: starts with 0x42 0x4d"},
    {"JpegUnderBmp", [] { return EncodeJpeg(Source(), 90); }, ".bmp", Outcome::HeaderError,
     "Bitmap image is not valid"},
    {"TruncatedBmp", [] { return EncodeBmp(Source()).left(30); }, ".bmp", Outcome::HeaderError,
     "Bitmap image is not valid"},
    {"RandomUnderJpg", RandomBytes, ".jpg", Outcome::HeaderError, "JPEG error #"},
    {"RandomUnderBmp", RandomBytes, ".bmp", Outcome::HeaderError, "Bitmap image is not valid"},
    {"HugeJpegHeader", HugeHeaderJpeg, ".jpg", Outcome::HeaderError,
     "JPEG 图片太大（65500 × 65500 像素）：最多 268435456 像素"},
};

class BadBytes : public testing::TestWithParam<BadCase> {};

TEST_P(BadBytes, GiveAnErrorOrAPicture) {
    const BadCase& c = GetParam();
    const QByteArray bytes = c.bytes();
    // These cases end at FromStored; the others must get through it and are judged by pixels()
    // below.
    if (c.outcome == Outcome::HeaderError) {
        try {
            Picture::FromStored(bytes, QString::fromLatin1(c.ext));
            FAIL() << "no error for " << c.name;
        } catch (const PictureError& error) {
            EXPECT_TRUE(error.text().startsWith(QString::fromUtf8(c.errorStart)))
                << error.text().toStdString();
        }
        return;
    }
    const Picture picture = Picture::FromStored(bytes, QString::fromLatin1(c.ext));
    ASSERT_FALSE(picture.isNull());
    for (int attempt = 0; attempt < 2; ++attempt) { // a failed decode fails again the same way
        try {
            // For PictureOrError both ways out are accepted, but each has its conditions: a
            // picture must have the size and format promised, an error the expected text.
            const QImage& pixels = picture.pixels();
            EXPECT_NE(c.outcome, Outcome::PixelsError);
            EXPECT_EQ(pixels.size(), picture.size());
            EXPECT_EQ(pixels.format(), QImage::Format_RGB888);
        } catch (const PictureError& error) {
            EXPECT_NE(c.outcome, Outcome::Picture) << error.text().toStdString();
            EXPECT_TRUE(error.text().startsWith(QString::fromUtf8(c.errorStart)))
                << error.text().toStdString();
        }
    }
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Table, BadBytes, testing::ValuesIn(BadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCodec, TruncatedDataShowsTheRowsThatArrived) {
    const QByteArray whole = EncodeJpeg(Source(), 90);
    // Baseline data runs from the top of the picture down, so the first two thirds hold the top
    // rows whole; only the first eight are compared, and the size must still be the full one.
    const QImage image = DecodeJpeg(whole.left(whole.size() * 2 / 3));
    ASSERT_EQ(image.size(), Source().size());
    EXPECT_LT(MeanDifference(image.copy(0, 0, 64, 8), Source().copy(0, 0, 64, 8)), 4.0);
}

// ---- Round trips ----------------------------------------------------------

TEST(JpegCodec, RoundTripKeepsSizeAndPixels) {
    // The size is asked for twice, once from the header alone and once through Picture, and both
    // must agree with the encoded image.
    const QByteArray bytes = EncodeJpeg(Source(), 90);
    EXPECT_EQ(ReadJpegSize(bytes), QSize(64, 48));
    const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
    EXPECT_TRUE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
    // Picture keeps the bytes it was given; encoding them again would lose quality each time a row
    // is rewritten.
    EXPECT_EQ(picture.storedBytes(), bytes);
    const QImage& pixels = picture.pixels();
    EXPECT_EQ(pixels.format(), QImage::Format_RGB888);
    EXPECT_LT(MeanDifference(pixels, Source()), 3.0);
}

TEST(JpegCodec, EncodesBaselineAtEveryQuality) {
    for (int quality : {5, 70, 100}) {
        const QByteArray bytes = EncodeJpeg(Source(), quality);
        EXPECT_GE(AfterMarker(bytes, 0xC0), 0) << quality; // SOF0: baseline
        EXPECT_LT(AfterMarker(bytes, 0xC2), 0) << quality; // SOF2: progressive
        const QImage decoded = DecodeJpeg(bytes);
        EXPECT_EQ(decoded.size(), Source().size());
        // Quality 5 gets a wide bound, because its coarse steps shift colours visibly; 20 still
        // catches swapped channels or rows.
        EXPECT_LT(MeanDifference(decoded, Source()), quality == 5 ? 20.0 : 4.0) << quality;
    }
    EXPECT_LT(EncodeJpeg(Source(), 5).size(), EncodeJpeg(Source(), 70).size());
}

TEST(JpegCodec, EncodesImagesWithAlphaAndRefusesANullOne) {
    QImage argb(10, 10, QImage::Format_ARGB32);
    // The colour is opaque, so this is about the pixel format only; blending has a test of its own
    // below.
    argb.fill(QColor(10, 200, 30));
    EXPECT_EQ(DecodeJpeg(EncodeJpeg(argb, 70)).size(), QSize(10, 10));
    EXPECT_THROW(EncodeJpeg(QImage(), 70), PictureError);
}

// JPEG keeps no transparency: see-through pixels are stored as they show over
// white, never as the colour values hidden under them.
TEST(JpegCodec, SeeThroughPixelsAreStoredOverWhite) {
    struct Case {
        QImage::Format format;
        QRgb pixel;
        QColor stored;
    };
    // Alpha 0x80 is 128 of 255, so half red over white keeps red at 255, and green and blue get
    // the 127 parts of white that show through. In the premultiplied row red is already scaled to
    // 0x80: 128 + 127 gives the same 255.
    const Case cases[] = {
        {QImage::Format_ARGB32, 0x0000ff00u, Qt::white},             // hidden green
        {QImage::Format_ARGB32, 0x80ff0000u, QColor(255, 127, 127)}, // half red
        {QImage::Format_ARGB32_Premultiplied, 0x80800000u, QColor(255, 127, 127)},
        {QImage::Format_RGBA8888, 0x0000ff00u, Qt::white},
    };
    for (const Case& c : cases) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c.pixel);
        // fill() wrote the raw pixel value, which in the premultiplied case is already multiplied.
        // Converting would multiply it by alpha a second time; reinterpreting leaves the bits as
        // they are.
        if (c.format == QImage::Format_ARGB32_Premultiplied)
            image.reinterpretAsFormat(c.format);
        else
            image = image.convertToFormat(c.format);
        // The image is one flat colour, so a single pixel away from the edges stands for all,
        // within the 3 levels allowed for JPEG loss.
        const QColor stored = DecodeJpeg(EncodeJpeg(image, 90)).pixelColor(8, 8);
        EXPECT_NEAR(stored.red(), c.stored.red(), 3) << c.format;
        EXPECT_NEAR(stored.green(), c.stored.green(), 3) << c.format;
        EXPECT_NEAR(stored.blue(), c.stored.blue(), 3) << c.format;
    }
}

TEST(JpegCodec, GrayscaleDecodesToRgb) {
    std::vector<JSAMPLE> gray(32 * 16);
    for (std::size_t i = 0; i < gray.size(); ++i) {
        // A ramp from left to right, the same in each row: column 1 holds 8 and column 30 holds
        // 240.
        gray[i] = JSAMPLE(i % 32 * 8);
    }
    const QImage image = DecodeJpeg(RawJpeg(32, 16, 1, JCS_GRAYSCALE, gray));
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    const QColor dark = image.pixelColor(1, 5);
    const QColor light = image.pixelColor(30, 5);
    // The channels are compared with each other exactly, because gray must stay neutral whatever
    // the loss; the brightness itself gets a tolerance.
    EXPECT_EQ(dark.red(), dark.green());
    EXPECT_EQ(dark.green(), dark.blue());
    EXPECT_NEAR(light.red(), 240, 6);
    EXPECT_EQ(light.red(), light.blue());
}

TEST(JpegCodec, AdobeCmykDecodesToRgb) {
    // Adobe CMYK is stored inverted: red is C=0 M=255 Y=255 K=0, written 255 0 0 255.
    std::vector<JSAMPLE> cmyk;
    for (int i = 0; i < 16 * 16; ++i) {
        cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    }
    const QByteArray bytes = RawJpeg(16, 16, 4, JCS_CMYK, cmyk);
    const QImage image = DecodeJpeg(bytes);
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    const QColor colour = image.pixelColor(8, 8);
    // Read without the inversion, the same samples would mean full cyan under full black and come
    // out black, so the check on red tells the two readings apart.
    EXPECT_GT(colour.red(), 245);
    EXPECT_LT(colour.green(), 10);
    EXPECT_LT(colour.blue(), 10);
}

TEST(BmpCodec, RoundTripIsExactAnd24Bit) {
    const QByteArray bytes = EncodeBmp(Source());
    ASSERT_TRUE(bytes.startsWith("BM"));
    // The bit count stands 14 bytes into the info header, which follows the 14-byte file header;
    // 24 fits in its low byte, stored first.
    EXPECT_EQ(uchar(bytes[28]), 24); // bits per pixel
    const Picture picture = Picture::FromStored(bytes, QStringLiteral(".bmp"));
    EXPECT_FALSE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
    EXPECT_EQ(picture.storedBytes(), bytes);
    EXPECT_EQ(MeanDifference(picture.pixels(), Source()), 0.0);
}

// ---- Picture --------------------------------------------------------------

TEST(Picture, ExtensionComparesAfterLowerCasing) {
    // Both byte arrays are valid, so the results below depend on the extension alone.
    const QByteArray jpeg = EncodeJpeg(Source(), 90);
    const QByteArray bmp = EncodeBmp(Source());
    EXPECT_TRUE(Picture::FromStored(jpeg, QStringLiteral(".JPG")).isJpeg());
    EXPECT_EQ(Picture::FromStored(jpeg, QStringLiteral(".Jpg")).size(), QSize(64, 48));
    EXPECT_EQ(Picture::FromStored(bmp, QStringLiteral(".Bmp")).size(), QSize(64, 48));
    // An extension that is not known gives a null picture, not an error. The comparison is strict
    // apart from case: the dot is needed, and a trailing space is not trimmed.
    for (const char* ext : {".jpeg", ".png", "", "jpg", ".jpg "}) {
        const Picture picture = Picture::FromStored(jpeg, QString::fromLatin1(ext));
        EXPECT_TRUE(picture.isNull()) << ext;
        EXPECT_TRUE(picture.pixels().isNull()) << ext;
        EXPECT_TRUE(picture.size().isEmpty()) << ext;
    }
}

TEST(Picture, CopiesShareOneDecode) {
    const Picture original = Picture::FromStored(EncodeJpeg(Source(), 90), QStringLiteral(".jpg"));
    const Picture copy = original;
    // The copy is asked for its pixels first, and the original must then return the very same
    // buffer: equal addresses mean that no second decode took place.
    const uchar* decoded = copy.pixels().constBits();
    EXPECT_EQ(original.pixels().constBits(), decoded);
}

TEST(Picture, FromImageKeepsTheImage) {
    const Picture picture = Picture::FromImage(Source());
    EXPECT_FALSE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
    // A picture made from an image has no stored form, so code that writes rows must encode it
    // first.
    EXPECT_TRUE(picture.storedBytes().isEmpty());
    EXPECT_EQ(picture.pixels(), Source());
    EXPECT_TRUE(Picture::FromImage(QImage()).isNull());
}

// ---- Zoom -----------------------------------------------------------------

float Steps(float factor, int direction, int count) {
    // One call per step and not a multiplication: each step rounds its result to a float, and the
    // tests below depend on that rounding.
    for (int i = 0; i < count; ++i) {
        factor = StepZoom(factor, direction);
    }
    return factor;
}

TEST(Zoom, StepsGiveTheStoredFactors) {
    // The factors are written as the decimal values of particular floats: 1.1000000238 is the
    // float nearest 1.1. Stepping down drifts, so nine steps give 0.0999999270 and not the float
    // nearest 0.1.
    const struct {
        int direction;
        int steps;
        double factor;
    } table[] = {
        {+1, 1, 1.1000000238}, {+1, 2, 1.2000000477}, {+1, 3, 1.3000000715},
        {-1, 1, 0.8999999762}, {-1, 2, 0.7999999523}, {-1, 9, 0.0999999270},
    };
    for (const auto& row : table) {
        // Floats near 1 lie 6e-8 apart: 1e-9 names exactly one of them.
        EXPECT_NEAR(Steps(1.0f, row.direction, row.steps), row.factor, 1e-9)
            << row.direction << " x " << row.steps;
    }
    // The tenth step down ends at exactly 0 although 0.0999999270 is a little less than a step;
    // further steps stay there and never go negative.
    EXPECT_EQ(Steps(1.0f, -1, 10), 0.0f);
    EXPECT_EQ(Steps(1.0f, -1, 12), 0.0f);
    EXPECT_NEAR(StepZoom(0.0f, +1), 0.1000000015, 1e-10);
    // Back down from there the extended sum leaves 0.1000000015 - 0.1 = 1.49e-9,
    // where float arithmetic would give 0.
    EXPECT_NEAR(StepZoom(StepZoom(0.0f, +1), -1), 1.4901161e-9, 1e-15);
    // Direction 0 leaves the factor as it is, to the bit.
    EXPECT_EQ(StepZoom(1.3f, 0), 1.3f);
}

TEST(Zoom, UpAndDownReturnsToOneForAtMostThirtySteps) {
    EXPECT_EQ(StepZoom(StepZoom(1.0f, +1), -1), 1.0f);
    // Thirty steps up reach about 4.0. Up to there the way back ends at exactly 1; from 31 steps
    // on it ends 2.384e-7 above, which is two float steps past 1. The loop holds both sides of
    // that border.
    for (int n = 1; n <= 40; ++n) {
        const float back = Steps(Steps(1.0f, +1, n), -1, n);
        if (n <= 30) {
            EXPECT_EQ(back, 1.0f) << n;
        } else {
            EXPECT_NEAR(back, 1.0000002384, 1e-10) << n;
        }
    }
}

TEST(Zoom, SizesRoundToNearestWithHalvesToEven) {
    const QSize natural(105, 105);
    // The float factors lie slightly off the decimal ones: 105 × 1.1000000238 is just above 115.5
    // and gives 116, while 105 × 0.8999999762 is just below 94.5 and gives 94.
    EXPECT_EQ(ZoomedSize(natural, StepZoom(1.0f, +1)), QSize(116, 116));
    EXPECT_EQ(ZoomedSize(natural, StepZoom(1.0f, -1)), QSize(94, 94));
    EXPECT_EQ(ZoomedSize(QSize(5, 7), 0.5f), QSize(2, 4)); // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(ZoomedSize(QSize(105, 3), 1.0f), QSize(105, 3));
    // Ten steps down make the factor 0. The size is then empty, which is a result here and not an
    // error.
    EXPECT_EQ(ZoomedSize(natural, Steps(1.0f, -1, 10)), QSize(0, 0));
}

TEST(Zoom, BoundGivesAClearError) {
    // Views are drawn into their window's buffer: sides past 32767 are fine.
    EXPECT_EQ(ZoomedSize(QSize(40000, 10), 0.9f), QSize(36000, 9));
    EXPECT_EQ(ZoomedSize(QSize(16777215, 1), 1.0f), QSize(16777215, 1));
    // The first row breaks the limit on pixels, 20000 × 15000 = 300,000,000, with both sides
    // within bounds; the next two break the limit on a side with few pixels. Rows without a text
    // need only throw: a huge, infinite or undefined factor has no size to print, and must not
    // reach a conversion to int.
    const struct {
        QSize natural;
        float factor;
        const char* text;
    } table[] = {
        {{4000, 3000}, 5.0f, "放大后的图片太大（20000 × 15000 像素）：最多 268435456 像素"},
        {{16777216, 1}, 1.0f, "放大后的图片太大（16777216 × 1 像素）：每边最多 16777215 像素"},
        {{1, 16777216}, 1.0f, "放大后的图片太大（1 × 16777216 像素）：每边最多 16777215 像素"},
        {{4000, 3000}, 1e30f, nullptr},
        {{105, 105}, std::numeric_limits<float>::infinity(), nullptr},
        {{105, 105}, std::numeric_limits<float>::quiet_NaN(), nullptr},
    };
    for (const auto& row : table) {
        try {
            ZoomedSize(row.natural, row.factor);
            // Records the failure and goes on, so that the remaining rows are still tried.
            ADD_FAILURE() << "no error at " << row.factor;
        } catch (const PictureError& error) {
            if (row.text != nullptr) {
                EXPECT_EQ(error.text(), QString::fromUtf8(row.text));
            }
        }
    }
    // The renderer refuses the same sizes by itself, for callers that did not get their size from
    // ZoomedSize.
    EXPECT_THROW(RenderZoomed(Source(), QSize(16777216, 1)), PictureError);
    EXPECT_THROW(RenderZoomed(Source(), QSize(20000, 15000)), PictureError);
}

TEST(Zoom, RenderingStretchesOverWhite) {
    QImage natural(2, 1, QImage::Format_RGB888);
    natural.setPixelColor(0, 0, Qt::red);
    natural.setPixelColor(1, 0, Qt::blue);
    // Each source pixel covers two columns of the result. Columns 1 and 2 meet at the border
    // between red and blue, where smooth scaling would mix them; exact colours there show that
    // pixels are repeated, not blended.
    const QImage zoomed = RenderZoomed(natural, QSize(4, 2));
    ASSERT_EQ(zoomed.size(), QSize(4, 2));
    EXPECT_EQ(zoomed.format(), QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(zoomed.pixelColor(1, y), QColor(Qt::red));
        EXPECT_EQ(zoomed.pixelColor(2, y), QColor(Qt::blue));
    }

    QImage clear(3, 3, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    // Transparent pixels show the white underneath, and a null source leaves a white picture of
    // the size asked for. A target with a zero side gives a null image instead, even if the other
    // side is not zero.
    EXPECT_EQ(RenderZoomed(clear, QSize(6, 6)).pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(RenderZoomed(QImage(), QSize(5, 5)).pixelColor(4, 4), QColor(Qt::white));
    EXPECT_TRUE(RenderZoomed(natural, QSize(0, 0)).isNull());
    EXPECT_TRUE(RenderZoomed(natural, QSize(11, 0)).isNull());
}

// ---- Exif orientation --------------------------------------------------------

namespace {

// 32 × 16 in four flat quarters: red, green / blue, white.
const QColor Quarter[4] = {Qt::red, Qt::green, Qt::blue, Qt::white};

// The index is twice the lower half plus the right half: (20, 10) gives 2 + 1 = 3, white.
QImage Quarters() {
    QImage image(32, 16, QImage::Format_RGB888);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixelColor(x, y, Quarter[(y >= 8) * 2 + (x >= 16)]);
    return image;
}

// 0x0112 is written as 01 12 when big and as 12 01 when not.
void Put16(QByteArray& out, quint16 v, bool big) {
    out += big ? char(v >> 8) : char(v & 0xFF);
    out += big ? char(v & 0xFF) : char(v >> 8);
}

// Written as two halves, the upper one first when big, so that 8 becomes 00 00 00 08 or 08 00 00
// 00.
void Put32(QByteArray& out, quint32 v, bool big) {
    Put16(out, big ? quint16(v >> 16) : quint16(v), big);
    Put16(out, big ? quint16(v) : quint16(v >> 16), big);
}

// An APP1 Exif segment whose IFD0 holds a camera make and the orientation
// entry (type and count as given), as a camera writes it.
QByteArray ExifSegment(int orientation, bool big, quint16 type = 3, quint32 count = 1) {
    // The first two letters tell the byte order of everything after them up to the end of the
    // block.
    QByteArray tiff(big ? "MM" : "II");
    Put16(tiff, 42, big);
    // IFD0 begins at offset 8, counted from the byte order letters, which is directly behind this
    // 8-byte header. It has two entries of 12 bytes each.
    Put32(tiff, 8, big);
    Put16(tiff, 2, big);
    Put16(tiff, 0x010F, big); // Make, "Cam" in place
    Put16(tiff, 2, big);
    Put32(tiff, 4, big);
    // Four bytes or fewer stand in the entry itself, where otherwise an offset would be. The
    // length is given so that the closing zero is kept.
    tiff += QByteArray("Cam\0", 4);
    Put16(tiff, 0x0112, big);
    Put16(tiff, type, big);
    Put32(tiff, count, big);
    // The value takes the first two bytes of the four-byte field in either byte order, and the
    // rest is filled with zero.
    Put16(tiff, quint16(orientation), big);
    Put16(tiff, 0, big);
    Put32(tiff, 0, big); // no further IFD
    QByteArray segment("\xff\xe1");
    // The segment length is big-endian whatever the block uses, and counts itself but not the
    // marker: 2 + 6 + 38 = 46.
    Put16(segment, quint16(2 + 6 + tiff.size()), true);
    return segment + QByteArray("Exif\0\0", 6) + tiff;
}

// The segment goes directly behind the two-byte start marker; everything else in the file stays
// the same.
QByteArray WithSegment(const QByteArray& jpeg, const QByteArray& segment) {
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// The quarter colours of an upright picture, read at the quarters' centres.
std::vector<QColor> QuarterColours(const QImage& image) {
    // Taking the measures from the image lets the same four points serve pictures that stand, lie
    // or were reduced.
    const int w = image.width();
    const int h = image.height();
    std::vector<QColor> colours;
    for (QPoint p : {QPoint(w / 4, h / 4), QPoint(3 * w / 4, h / 4), QPoint(w / 4, 3 * h / 4),
                     QPoint(3 * w / 4, 3 * h / 4)}) {
        const QColor c = image.pixelColor(p);
        // The nearest of the four: JPEG is lossy, the quarters far apart.
        int best = 0;
        for (int i = 1; i < 4; ++i) {
            // The sum of the three channel differences. Returning the reference colour and not the
            // one read lets callers compare with ==.
            const auto distance = [&](const QColor& q) {
                return std::abs(q.red() - c.red()) + std::abs(q.green() - c.green()) +
                       std::abs(q.blue() - c.blue());
            };
            if (distance(Quarter[i]) < distance(Quarter[best]))
                best = i;
        }
        colours.push_back(Quarter[best]);
    }
    return colours;
}

} // namespace

TEST(ExifOrientation, EightOrientationsComeOutUpright) {
    const QColor R = Qt::red, G = Qt::green, B = Qt::blue, W = Qt::white;
    // How the stored quarters (red, green / blue, white) stand once upright.
    const struct {
        int orientation;
        std::vector<QColor> upright; // top left, top right, bottom left, bottom right
    } table[] = {
        {1, {R, G, B, W}}, {2, {G, R, W, B}}, {3, {W, B, G, R}}, {4, {B, W, R, G}},
        {5, {R, B, G, W}}, {6, {B, R, W, G}}, {7, {W, G, B, R}}, {8, {G, W, R, B}},
    };
    const QByteArray plain = EncodeJpeg(Quarters(), 95);
    for (bool big : {true, false}) {
        for (const auto& row : table) {
            SCOPED_TRACE(testing::Message() << "orientation " << row.orientation
                                            << (big ? " big-endian" : " little-endian"));
            const QByteArray bytes = WithSegment(plain, ExifSegment(row.orientation, big));
            EXPECT_EQ(ReadExifOrientation(bytes), row.orientation);
            const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
            // Orientations 5 to 8 exchange width and height: 32 × 16 stored is 16 × 32 upright.
            const QSize upright = row.orientation >= 5 ? QSize(16, 32) : QSize(32, 16);
            EXPECT_EQ(picture.size(), upright);
            // The orientation affects what is shown; the stored bytes keep their Exif block and
            // are not turned.
            EXPECT_EQ(picture.storedBytes(), bytes);

            // Drawn in two parts before the whole is asked for, then whole.
            const Picture fresh = Picture::FromStored(bytes, QStringLiteral(".jpg"));
            QImage drawn(upright, QImage::Format_RGB888);
            // Black is none of the four colours, so an area that no draw() call covered shows up
            // in the comparison below.
            drawn.fill(Qt::black);
            {
                // The block ends the painter before the image is read.
                QPainter painter(&drawn);
                // Three areas that together cover each pixel: the top down to an odd row (11 or
                // 19), the rest without its first column, then that column. The second and third
                // reach past the picture's edges, so draw() must cut them off.
                fresh.draw(painter, QRect(0, 0, upright.width(), upright.height() / 2 + 3));
                fresh.draw(painter, QRect(1, upright.height() / 2 + 3, upright.width(), 99));
                fresh.draw(painter, QRect(0, upright.height() / 2 + 3, 1, 99));
            }
            const QImage& pixels = picture.pixels();
            ASSERT_EQ(pixels.size(), upright);
            EXPECT_EQ(QuarterColours(pixels), row.upright);
            // Drawing in parts must give the very same pixels as the whole decode, with no seam
            // where the parts meet.
            EXPECT_EQ(drawn, pixels.convertToFormat(QImage::Format_RGB888));
        }
    }
}

TEST(ExifOrientation, BrokenBlocksShowAsStored) {
    const QByteArray plain = EncodeJpeg(Quarters(), 95);
    const QByteArray good = ExifSegment(6, true);
    // Keeps the given number of bytes from the marker on and corrects the length, so the block
    // ends early while the file around it stays valid. Keeping 15 leaves 5 bytes of the TIFF
    // header and a length of 13.
    const auto cut = [&](int keep) {
        // The segment's length still covers what is kept.
        QByteArray segment = good.left(keep);
        segment[2] = char((keep - 2) >> 8);
        segment[3] = char((keep - 2) & 0xFF);
        return segment;
    };
    QByteArray ifdPastEnd = good;
    // This is the last byte of the IFD0 offset: 8 becomes 127, while the block is 38 bytes long.
    ifdPastEnd[2 + 2 + 6 + 7] = char(0x7F); // IFD0 offset 0x0000007F, past the block
    QByteArray countPastEnd = good;
    countPastEnd[2 + 2 + 6 + 8] = char(0x40); // 16384 entries claimed
    QByteArray notTiff = good;
    notTiff[2 + 2 + 6] = 'X';
    // Claims 65520 bytes, but the file ends after the six that follow.
    QByteArray lengthPastFile("\xff\xe1\xff\xf0");
    lengthPastFile += QByteArray("Exif\0\0", 6);
    // Each row must read as orientation 1. The values 0, 9 and 65535 lie outside 1 to 8; a wrong
    // type or count makes the entry unusable even though the value 6 is there.
    const struct {
        const char* name;
        QByteArray bytes;
    } table[] = {
        {"no Exif", plain},
        {"value 0", WithSegment(plain, ExifSegment(0, true))},
        {"value 9", WithSegment(plain, ExifSegment(9, false))},
        {"value 65535", WithSegment(plain, ExifSegment(65535, true))},
        {"type LONG", WithSegment(plain, ExifSegment(6, true, 4))},
        {"count 2", WithSegment(plain, ExifSegment(6, true, 3, 2))},
        {"cut in the header", WithSegment(plain, cut(2 + 2 + 6 + 5))},
        {"cut in the entries", WithSegment(plain, cut(2 + 2 + 6 + 8 + 2 + 12 + 6))},
        {"IFD past the block", WithSegment(plain, ifdPastEnd)},
        {"entries past the block", WithSegment(plain, countPastEnd)},
        {"no TIFF header", WithSegment(plain, notTiff)},
        {"segment past the file", plain.left(2) + lengthPastFile},
        {"not a JPEG", good},
        {"empty", QByteArray()},
    };
    const QImage stored = DecodeJpeg(plain);
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReadExifOrientation(row.bytes), 1);
        // Picks the rows that still hold the whole picture; the last three have no image data to
        // decode. A broken block must not cost the picture: it shows exactly as without one.
        if (row.bytes.startsWith(plain.left(2)) && row.bytes.endsWith(plain.mid(2))) {
            const Picture picture = Picture::FromStored(row.bytes, QStringLiteral(".jpg"));
            EXPECT_EQ(picture.size(), QSize(32, 16));
            EXPECT_EQ(picture.pixels(), stored);
        }
    }
    // The orientation after other segments and fill bytes is still found.
    const QByteArray later =
        plain.left(2) + QByteArray("\xff\xe2\x00\x04zz\xff\xff", 8) + good + plain.mid(2);
    // In front of the Exif segment stand another segment, of length 4 with two bytes of content,
    // and two 0xFF fill bytes, which may precede a marker.
    EXPECT_EQ(ReadExifOrientation(later), 6);
}

TEST(ExifOrientation, StoredRectTurnsIntoTheArea) {
    // A picture of distinct pixels: each area's stored rectangle, turned
    // upright, is exactly that area of the upright picture.
    QImage stored(7, 5, QImage::Format_RGB32);
    // Red tells the column and green the row, both without overflow (at most 180 and 160), so a
    // pixel out of place is noticed.
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x)
            stored.setPixel(x, y, qRgb(x * 30, y * 40, 7));
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const QImage upright = Oriented(stored, orientation);
        ASSERT_EQ(upright.size(), OrientedSize(stored.size(), orientation));
        // The areas lie inside both 7 × 5 and 5 × 7, so they serve all eight orientations. The
        // last is the whole picture.
        for (QRect area : {QRect(0, 0, 2, 3), QRect(1, 2, 3, 2), upright.rect()}) {
            // Decoding just this part and turning it must equal turning everything and cutting the
            // area out; painting a part of a turned picture rests on this.
            const QRect from = StoredRect(area, stored.size(), orientation);
            EXPECT_EQ(Oriented(stored.copy(from), orientation), upright.copy(area)) << orientation;
        }
    }
    // Values outside 1 to 8 leave the image unturned.
    EXPECT_EQ(Oriented(stored, 0), stored);
    EXPECT_EQ(Oriented(stored, 9), stored);
}

// ---- Fit to the window -------------------------------------------------------

TEST(Fit, SizesForPicturesAndPanes) {
    // The reduction is the largest of 1, 2, 4 and 8 whose result still covers the fitted size. For
    // 3000 × 4000 in 600 × 450 the scale is 450 / 4000, the width 337.5 becomes 338, and an
    // eighth, 375 × 500, is enough. For 4000 × 3000 fitted to 600 × 450 an eighth is 500 × 375 and
    // too small, so a quarter is taken. A pane without width gives an empty size.
    const struct {
        QSize natural, pane, fitted;
        int reduction; // of a decode that still covers the fitted size
    } table[] = {
        {{4000, 3000}, {600, 450}, {600, 450}, 4},     // same proportions
        {{4000, 3000}, {800, 450}, {600, 450}, 4},     // height sets the scale
        {{4000, 3000}, {600, 900}, {600, 450}, 4},     // width sets the scale
        {{3000, 4000}, {600, 450}, {338, 450}, 8},     // portrait, rounded
        {{4000, 3000}, {2500, 2000}, {2500, 1875}, 1}, // above half: full decode
        {{4000, 3000}, {2000, 1500}, {2000, 1500}, 2}, // exactly half
        {{120, 80}, {600, 450}, {120, 80}, 1},         // never above natural size
        {{120, 80}, {120, 80}, {120, 80}, 1},
        {{10000, 10}, {300, 300}, {300, 1}, 8}, // a side never below 1
        {{101, 3}, {50, 50}, {50, 1}, 2},
        {{4000, 3000}, {0, 450}, {0, 0}, 8},
        {{0, 0}, {600, 450}, {0, 0}, 8},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(testing::Message() << row.natural.width() << "x" << row.natural.height()
                                        << " in " << row.pane.width() << "x" << row.pane.height());
        const QSize fitted = FittedSize(row.natural, row.pane);
        EXPECT_EQ(fitted, row.fitted);
        // Rounding up and the minimum side of 1 must not push the result past the pane.
        EXPECT_LE(fitted.width(), row.pane.width());
        EXPECT_LE(fitted.height(), row.pane.height());
        EXPECT_EQ(DctReduction(row.natural, fitted), row.reduction);
    }
}

TEST(Fit, ReducedDecodeCoversTheTargetUpright) {
    const QByteArray plain = EncodeJpeg(PhotoLike(400, 240), 90);
    const Picture picture = Picture::FromStored(plain, QStringLiteral(".jpg"));
    // The result is the smallest reduction that covers the target, not the target itself. An
    // eighth of 400 × 240 is 50 × 30, so 60 × 30 already needs the quarter because of its width;
    // for 300 × 200 even the half, 200 × 120, is too small and the full size comes back.
    EXPECT_EQ(picture.reduced(QSize(100, 60)).size(), QSize(100, 60));
    EXPECT_EQ(picture.reduced(QSize(90, 50)).size(), QSize(100, 60));
    EXPECT_EQ(picture.reduced(QSize(60, 30)).size(), QSize(100, 60));
    EXPECT_EQ(picture.reduced(QSize(50, 30)).size(), QSize(50, 30));
    EXPECT_EQ(picture.reduced(QSize(300, 200)).size(), QSize(400, 240));
    // Close to the whole picture scaled down: the same picture, only smaller.
    const QImage quarter = picture.reduced(QSize(100, 60));
    EXPECT_LT(MeanDifference(quarter, picture.pixels().scaled(100, 60, Qt::IgnoreAspectRatio,
                                                              Qt::SmoothTransformation)),
              6.0);

    const QByteArray turned = WithSegment(EncodeJpeg(Quarters(), 95), ExifSegment(6, true));
    const Picture upright = Picture::FromStored(turned, QStringLiteral(".jpg"));
    // The target is given upright: 8 × 16 is half of the turned 16 × 32, though the stored picture
    // is 32 × 16. The colours must stand as for orientation 6 above.
    const QImage small = upright.reduced(QSize(8, 16));
    ASSERT_EQ(small.size(), QSize(8, 16));
    EXPECT_EQ(QuarterColours(small),
              (std::vector<QColor>{Qt::blue, Qt::red, Qt::white, Qt::green}));
}
