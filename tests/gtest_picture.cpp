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
#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Zoom.h"

namespace {

// A small picture with gradients and detail, so codec faults show in the pixels.
QImage PhotoLike(int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixelColor(x, y, QColor(x * 255 / width, y * 255 / height, (x + y) % 64 * 4));
        }
    }
    return image;
}

// Mean absolute difference of the RGB channels, for lossy round trips.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage left = a.convertToFormat(QImage::Format_RGB888);
    const QImage right = b.convertToFormat(QImage::Format_RGB888);
    double sum = 0;
    for (int y = 0; y < left.height(); ++y) {
        for (int x = 0; x < left.width() * 3; ++x) {
            sum += std::abs(left.constScanLine(y)[x] - right.constScanLine(y)[x]);
        }
    }
    return sum / (left.width() * 3.0 * left.height());
}

// A JPEG in a colour space EncodeJpeg never writes (grayscale, CMYK), made by libjpeg itself.
QByteArray RawJpeg(int width, int height, int components, J_COLOR_SPACE space,
                   const std::vector<JSAMPLE>& samples) {
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = width;
    cinfo.image_height = height;
    cinfo.input_components = components;
    cinfo.in_color_space = space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 95, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data()) +
                       std::size_t{cinfo.next_scanline} * width * components;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(buffer), static_cast<qsizetype>(size));
    std::free(buffer);
    return bytes;
}

// Offset of the first byte after the marker 0xFF kind, or -1.
qsizetype AfterMarker(const QByteArray& bytes, uchar kind) {
    const qsizetype at = bytes.indexOf(QByteArray("\xff") + char(kind));
    return at < 0 ? -1 : at + 2;
}

// A valid header claiming 65500 × 65500 pixels over the data of a small picture.
QByteArray HugeHeaderJpeg() {
    QByteArray bytes = EncodeJpeg(PhotoLike(16, 16), 90);
    const qsizetype sof = AfterMarker(bytes, 0xC0);
    // length (2), precision (1), then height and width, big-endian.
    for (qsizetype at : {sof + 3, sof + 5}) {
        bytes[at] = char(0xFF);
        bytes[at + 1] = char(0xDC);
    }
    return bytes;
}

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
    QByteArray (*bytes)();
    const char* ext;
    Outcome outcome;
    const char* errorStart; // expected start of the error text, when there is one
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

QByteArray ScanCorrupted() {
    QByteArray bytes = EncodeJpeg(PhotoLike(128, 96), 90);
    const qsizetype sos = AfterMarker(bytes, 0xDA);
    std::mt19937 random(7);
    for (qsizetype i = sos + 40; i < bytes.size() - 2; i += 3) {
        bytes[i] = char(random());
    }
    return bytes;
}

QByteArray RandomBytes() {
    std::mt19937 random(11);
    QByteArray bytes(4096, Qt::Uninitialized);
    for (char& c : bytes) {
        c = char(random());
    }
    return bytes;
}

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

INSTANTIATE_TEST_SUITE_P(Table, BadBytes, testing::ValuesIn(BadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegCodec, TruncatedDataShowsTheRowsThatArrived) {
    const QByteArray whole = EncodeJpeg(Source(), 90);
    const QImage image = DecodeJpeg(whole.left(whole.size() * 2 / 3));
    ASSERT_EQ(image.size(), Source().size());
    EXPECT_LT(MeanDifference(image.copy(0, 0, 64, 8), Source().copy(0, 0, 64, 8)), 4.0);
}

// ---- Round trips ----------------------------------------------------------

TEST(JpegCodec, RoundTripKeepsSizeAndPixels) {
    const QByteArray bytes = EncodeJpeg(Source(), 90);
    EXPECT_EQ(ReadJpegSize(bytes), QSize(64, 48));
    const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
    EXPECT_TRUE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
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
        EXPECT_LT(MeanDifference(decoded, Source()), quality == 5 ? 20.0 : 4.0) << quality;
    }
    EXPECT_LT(EncodeJpeg(Source(), 5).size(), EncodeJpeg(Source(), 70).size());
}

TEST(JpegCodec, EncodesImagesWithAlphaAndRefusesANullOne) {
    QImage argb(10, 10, QImage::Format_ARGB32);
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
    const Case cases[] = {
        {QImage::Format_ARGB32, 0x0000ff00u, Qt::white},             // hidden green
        {QImage::Format_ARGB32, 0x80ff0000u, QColor(255, 127, 127)}, // half red
        {QImage::Format_ARGB32_Premultiplied, 0x80800000u, QColor(255, 127, 127)},
        {QImage::Format_RGBA8888, 0x0000ff00u, Qt::white},
    };
    for (const Case& c : cases) {
        QImage image(16, 16, QImage::Format_ARGB32);
        image.fill(c.pixel);
        if (c.format == QImage::Format_ARGB32_Premultiplied)
            image.reinterpretAsFormat(c.format);
        else
            image = image.convertToFormat(c.format);
        const QColor stored = DecodeJpeg(EncodeJpeg(image, 90)).pixelColor(8, 8);
        EXPECT_NEAR(stored.red(), c.stored.red(), 3) << c.format;
        EXPECT_NEAR(stored.green(), c.stored.green(), 3) << c.format;
        EXPECT_NEAR(stored.blue(), c.stored.blue(), 3) << c.format;
    }
}

TEST(JpegCodec, GrayscaleDecodesToRgb) {
    std::vector<JSAMPLE> gray(32 * 16);
    for (std::size_t i = 0; i < gray.size(); ++i) {
        gray[i] = JSAMPLE(i % 32 * 8);
    }
    const QImage image = DecodeJpeg(RawJpeg(32, 16, 1, JCS_GRAYSCALE, gray));
    ASSERT_EQ(image.format(), QImage::Format_RGB888);
    const QColor dark = image.pixelColor(1, 5);
    const QColor light = image.pixelColor(30, 5);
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
    EXPECT_GT(colour.red(), 245);
    EXPECT_LT(colour.green(), 10);
    EXPECT_LT(colour.blue(), 10);
}

TEST(BmpCodec, RoundTripIsExactAnd24Bit) {
    const QByteArray bytes = EncodeBmp(Source());
    ASSERT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(uchar(bytes[28]), 24); // bits per pixel
    const Picture picture = Picture::FromStored(bytes, QStringLiteral(".bmp"));
    EXPECT_FALSE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
    EXPECT_EQ(picture.storedBytes(), bytes);
    EXPECT_EQ(MeanDifference(picture.pixels(), Source()), 0.0);
}

// ---- Picture --------------------------------------------------------------

TEST(Picture, ExtensionComparesAfterLowerCasing) {
    const QByteArray jpeg = EncodeJpeg(Source(), 90);
    const QByteArray bmp = EncodeBmp(Source());
    EXPECT_TRUE(Picture::FromStored(jpeg, QStringLiteral(".JPG")).isJpeg());
    EXPECT_EQ(Picture::FromStored(jpeg, QStringLiteral(".Jpg")).size(), QSize(64, 48));
    EXPECT_EQ(Picture::FromStored(bmp, QStringLiteral(".Bmp")).size(), QSize(64, 48));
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
    const uchar* decoded = copy.pixels().constBits();
    EXPECT_EQ(original.pixels().constBits(), decoded);
}

TEST(Picture, FromImageKeepsTheImage) {
    const Picture picture = Picture::FromImage(Source());
    EXPECT_FALSE(picture.isJpeg());
    EXPECT_EQ(picture.size(), QSize(64, 48));
    EXPECT_TRUE(picture.storedBytes().isEmpty());
    EXPECT_EQ(picture.pixels(), Source());
    EXPECT_TRUE(Picture::FromImage(QImage()).isNull());
}

// ---- Zoom -----------------------------------------------------------------

float Steps(float factor, int direction, int count) {
    for (int i = 0; i < count; ++i) {
        factor = StepZoom(factor, direction);
    }
    return factor;
}

TEST(Zoom, StepsGiveTheStoredFactors) {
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
    EXPECT_EQ(Steps(1.0f, -1, 10), 0.0f);
    EXPECT_EQ(Steps(1.0f, -1, 12), 0.0f);
    EXPECT_NEAR(StepZoom(0.0f, +1), 0.1000000015, 1e-10);
    // Back down from there the extended sum leaves 0.1000000015 - 0.1 = 1.49e-9,
    // where float arithmetic would give 0.
    EXPECT_NEAR(StepZoom(StepZoom(0.0f, +1), -1), 1.4901161e-9, 1e-15);
    EXPECT_EQ(StepZoom(1.3f, 0), 1.3f);
}

TEST(Zoom, UpAndDownReturnsToOneForAtMostThirtySteps) {
    EXPECT_EQ(StepZoom(StepZoom(1.0f, +1), -1), 1.0f);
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
    EXPECT_EQ(ZoomedSize(natural, StepZoom(1.0f, +1)), QSize(116, 116));
    EXPECT_EQ(ZoomedSize(natural, StepZoom(1.0f, -1)), QSize(94, 94));
    EXPECT_EQ(ZoomedSize(QSize(5, 7), 0.5f), QSize(2, 4)); // 2.5 -> 2, 3.5 -> 4
    EXPECT_EQ(ZoomedSize(QSize(105, 3), 1.0f), QSize(105, 3));
    EXPECT_EQ(ZoomedSize(natural, Steps(1.0f, -1, 10)), QSize(0, 0));
}

TEST(Zoom, BoundGivesAClearError) {
    // Views are drawn into their window's buffer: sides past 32767 are fine.
    EXPECT_EQ(ZoomedSize(QSize(40000, 10), 0.9f), QSize(36000, 9));
    EXPECT_EQ(ZoomedSize(QSize(16777215, 1), 1.0f), QSize(16777215, 1));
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
            ADD_FAILURE() << "no error at " << row.factor;
        } catch (const PictureError& error) {
            if (row.text != nullptr) {
                EXPECT_EQ(error.text(), QString::fromUtf8(row.text));
            }
        }
    }
    EXPECT_THROW(RenderZoomed(Source(), QSize(16777216, 1)), PictureError);
    EXPECT_THROW(RenderZoomed(Source(), QSize(20000, 15000)), PictureError);
}

TEST(Zoom, RenderingStretchesOverWhite) {
    QImage natural(2, 1, QImage::Format_RGB888);
    natural.setPixelColor(0, 0, Qt::red);
    natural.setPixelColor(1, 0, Qt::blue);
    const QImage zoomed = RenderZoomed(natural, QSize(4, 2));
    ASSERT_EQ(zoomed.size(), QSize(4, 2));
    EXPECT_EQ(zoomed.format(), QImage::Format_RGB888);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(zoomed.pixelColor(1, y), QColor(Qt::red));
        EXPECT_EQ(zoomed.pixelColor(2, y), QColor(Qt::blue));
    }

    QImage clear(3, 3, QImage::Format_ARGB32);
    clear.fill(Qt::transparent);
    EXPECT_EQ(RenderZoomed(clear, QSize(6, 6)).pixelColor(3, 3), QColor(Qt::white));
    EXPECT_EQ(RenderZoomed(QImage(), QSize(5, 5)).pixelColor(4, 4), QColor(Qt::white));
    EXPECT_TRUE(RenderZoomed(natural, QSize(0, 0)).isNull());
    EXPECT_TRUE(RenderZoomed(natural, QSize(11, 0)).isNull());
}
