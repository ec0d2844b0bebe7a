// Thumbnails: their size, the DCT-scaled decode they come from, pictures that
// do not decode, and the table that keeps them in step with their pictures.
#include "picture/DecodeBudget.h"
#include "picture/JpegCodec.h"
#include "picture/PixelLimits.h"
#include "picture/Thumbnail.h"
#include "store/ItemRows.h"
#include "store/PictureBytes.h"
#include "store/Schema.h"
#include "store/Statement.h"
#include "store/ThumbnailRows.h"
#include "support/LibjpegWriter.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

QByteArray Jpeg(int w, int h, int seed = 0) {
    return EncodeJpeg(Pictures::Detailed(w, h, seed), 85);
}

// How far apart two pictures of one size look: the mean of the channels'
// absolute differences, over areas of about 10 x 10 pixels (the test
// picture's fine stripes alias differently pixel by pixel).
double MeanDifference(const QImage& a, const QImage& b) {
    const QSize areas = a.size() / 10;
    const QImage x = a.scaled(areas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB888);
    const QImage y = b.scaled(areas, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_RGB888);
    qint64 sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int i = 0; i < x.width() * 3; ++i)
            sum += std::abs(int(x.constScanLine(row)[i]) - int(y.constScanLine(row)[i]));
    return double(sum) / (double(x.width()) * x.height() * 3);
}

// The file with its scan-th scan (from 1) naming a component it does not
// have: a decode that reads that far fails with libjpeg's error, so one that
// fails otherwise has stopped before it.
QByteArray BrokenAtScan(QByteArray jpeg, int scan) {
    qsizetype sos = -1;
    for (int i = 0; i < scan; ++i)
        sos = jpeg.indexOf("\xFF\xDA", sos + 1);
    jpeg[sos + 5] = '\x09'; // marker, length, count, then the first component's ID
    return jpeg;
}

// Keeps the thumbnail of a picture row's bytes as the grid's worker does.
void Keep(Database& db, qint32 id, const QByteArray& bytes) {
    QByteArray file("");
    try {
        file = EncodeThumbnail(MakeThumbnail(bytes, QStringLiteral(".jpg")));
    } catch (const PictureError&) {
    }
    ASSERT_TRUE(KeepThumbnailFile(db, id, bytes.size(), file));
}

} // namespace

TEST(Thumbnail, SizeAndReductionForATableOfPictures) {
    const struct {
        QSize stored;
        QSize thumbnail;
        int reduction; // the DCT scaling the decode uses
    } rows[] = {
        {{6000, 4000}, {256, 170}, 8}, {{4000, 6000}, {170, 256}, 8}, {{1600, 1200}, {256, 192}, 4},
        {{600, 400}, {256, 170}, 2},   {{300, 300}, {256, 256}, 1},   {{256, 100}, {256, 100}, 1},
        {{120, 80}, {120, 80}, 1},     {{8000, 10}, {256, 1}, 8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(
            QStringLiteral("%1x%2").arg(row.stored.width()).arg(row.stored.height()).toStdString());
        EXPECT_EQ(ThumbnailSize(row.stored), row.thumbnail);
        EXPECT_EQ(ThumbnailReduction(row.stored), row.reduction);
    }
}

TEST(Thumbnail, MadeFromJpegAndBmpAtMost256) {
    const QImage fromJpeg = MakeThumbnail(Jpeg(2400, 1600), QStringLiteral(".JPG"));
    EXPECT_EQ(fromJpeg.size(), QSize(256, 170));
    const QImage fromBmp =
        MakeThumbnail(Pictures::FlatBmp({300, 600}, Qt::red), QStringLiteral(".bmp"));
    EXPECT_EQ(fromBmp.size(), QSize(128, 256));
    EXPECT_EQ(fromBmp.pixelColor(64, 128), QColor(Qt::red));
    // A small picture keeps its size; the kept file reads back as it was made.
    const QImage small = MakeThumbnail(Jpeg(90, 60), QStringLiteral(".jpg"));
    EXPECT_EQ(small.size(), QSize(90, 60));
    EXPECT_EQ(ReadThumbnail(EncodeThumbnail(fromJpeg)).size(), QSize(256, 170));
}

// A large progressive JPEG's thumbnail comes from its first scans, the DC
// coefficients, and looks as the whole file's eighth-size decode does.
TEST(Thumbnail, ProgressiveJpegFromItsDcScansAlone) {
    const QImage picture = Pictures::Detailed(2400, 1600);
    const QByteArray progressive = ProgressiveJpeg(picture, 85);
    const QImage fromDc = DecodeJpegDcScans(progressive);
    const QImage eighth = DecodeJpeg(progressive, 8);
    ASSERT_EQ(fromDc.size(), QSize(300, 200));
    ASSERT_EQ(eighth.size(), fromDc.size());
    EXPECT_LT(MeanDifference(fromDc, eighth), 2.0);
    const QImage thumbnail = MakeThumbnail(progressive, QStringLiteral(".jpg"));
    const QImage fromBaseline = MakeThumbnail(EncodeJpeg(picture, 85), QStringLiteral(".jpg"));
    ASSERT_EQ(thumbnail.size(), QSize(256, 170));
    ASSERT_EQ(fromBaseline.size(), thumbnail.size());
    EXPECT_LT(MeanDifference(thumbnail, fromBaseline), 2.0);

    // Baseline and CMYK files go the whole way.
    EXPECT_TRUE(DecodeJpegDcScans(EncodeJpeg(picture, 85)).isNull());
    EXPECT_TRUE(DecodeJpegDcScans(StripedJpeg(800, 600, true, true, 85)).isNull());

    // Cut right after the first scan: nothing it needs is missing. Cut inside
    // it: what came, and the size.
    const qsizetype firstScan = progressive.indexOf("\xFF\xDA");
    const qsizetype secondScan = progressive.indexOf("\xFF\xDA", firstScan + 2);
    ASSERT_GT(secondScan, firstScan);
    EXPECT_EQ(DecodeJpegDcScans(progressive.left(secondScan)), fromDc);
    EXPECT_EQ(DecodeJpegDcScans(progressive.left((firstScan + secondScan) / 2)).size(),
              fromDc.size());
}

TEST(Thumbnail, BytesThatDoNotDecodeAreReported) {
    const QByteArray jpeg = Jpeg(400, 300);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* ext;
    } rows[] = {
        {"not a picture", QByteArray("hello, not a picture"), ".jpg"},
        {"empty", QByteArray(""), ".jpg"},
        {"header cut short", jpeg.left(40), ".jpg"},
        {"a JPEG under .bmp", jpeg, ".bmp"},
        {"broken BMP", QByteArray("BM\x10\0\0\0garbage", 14), ".bmp"},
        {"not a picture's extension", jpeg, ".png"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_THROW(MakeThumbnail(row.bytes, QLatin1String(row.ext)), PictureError);
    }
}

// Scans before the colours' DC scan: the eighth-size decode from the first
// scans reads them as the whole decode does, and stops at the same limit.
TEST(Thumbnail, ScanLimitHoldsInEveryDecode) {
    const QByteArray atLimit = ScanBomb(2400, 1600, MaxJpegScans);
    EXPECT_EQ(DecodeJpegDcScans(atLimit).size(), QSize(300, 200));
    EXPECT_EQ(MakeThumbnail(atLimit, QStringLiteral(".jpg")).size(), QSize(256, 170));

    const QByteArray bomb = BrokenAtScan(ScanBomb(2400, 1600, 2000), MaxJpegScans + 50);
    EXPECT_THROW(DecodeJpeg(BrokenAtScan(ScanBomb(64, 64, 20), 10)), PictureError);
    const std::pair<const char*, std::function<void()>> decodes[] = {
        {"first scans", [&] { DecodeJpegDcScans(bomb); }},
        {"whole", [&] { DecodeJpeg(bomb); }},
        {"eighth", [&] { DecodeJpeg(bomb, 8); }},
        {"thumbnail", [&] { MakeThumbnail(bomb, QStringLiteral(".jpg")); }},
    };
    for (const auto& [what, decode] : decodes) {
        SCOPED_TRACE(what);
        EXPECT_THROW(decode(), TooManyScans);
    }
}

// A decode stops within a step once its budget is spent, whichever loop it
// is in: libjpeg's own (a whole progressive decode reads every scan inside
// one call), the first-scans loop, or the rows.
TEST(Thumbnail, DecodesStopWhenTheirBudgetIsSpent) {
    const QByteArray bomb = BrokenAtScan(ScanBomb(6000, 6000, MaxJpegScans), MaxJpegScans - 10);
    const QByteArray baseline = Pictures::FlatJpeg({6000, 4000}, Qt::gray);
    const std::pair<const char*, std::function<void(const DecodeBudget&)>> decodes[] = {
        {"first scans", [&](const DecodeBudget& b) { DecodeJpegDcScans(bomb, b); }},
        {"whole progressive", [&](const DecodeBudget& b) { DecodeJpeg(bomb, 1, b); }},
        {"thumbnail",
         [&](const DecodeBudget& b) { MakeThumbnail(bomb, QStringLiteral(".jpg"), b); }},
        {"rows", [&](const DecodeBudget& b) { DecodeJpeg(baseline, 1, b); }},
    };
    for (const auto& [what, decode] : decodes) {
        SCOPED_TRACE(what);
        // Stopped from another thread while it runs.
        const auto stop = std::make_shared<std::atomic<bool>>(false);
        const DecodeBudget stoppable(stop, DecodeBudget::Clock::time_point::max());
        std::thread stopper([stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            *stop = true;
        });
        EXPECT_THROW(decode(stoppable), DecodeAbandoned);
        stopper.join();
        // Past its deadline.
        EXPECT_THROW(decode(DecodeBudget(nullptr, DecodeBudget::Clock::now())), DecodeAbandoned);
    }
}

// What a thumbnail takes is known from the header: a short file claiming a
// huge BMP is refused before anything is allocated.
TEST(Thumbnail, WorkFromTheHeaderAndRefusedPastTheBound) {
    const QByteArray hugeBmp = Pictures::ShortBmp(16383, 16383, 32, 254);
    ASSERT_EQ(hugeBmp.size(), 254);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* ext;
        qint64 work;
    } rows[] = {
        // Decoded at 32 bits, and copied again to be shrunk.
        {"32-bit BMP", hugeBmp, ".bmp", qint64{16383} * 16383 * 8},
        // Decoded at 32 bits and shrunk as it is.
        {"24-bit BMP", Pictures::ShortBmp(11000, 11000, 24, 60), ".bmp", qint64{11000} * 11000 * 4},
        {"8-bit BMP", Pictures::ShortBmp(300, 600, 8, 60), ".BMP", 300 * 600 * 5},
        // An eighth decoded at 24 bits, and a 32-bit copy to shrink.
        {"JPEG", Jpeg(2400, 1600), ".jpg", 300 * 200 * 7},
        // And the coefficients of all its blocks, 128 bytes each.
        {"progressive JPEG", StripedJpeg(2400, 1600, false, true, 75), ".jpg",
         300 * 200 * 7 + (300 * 200 + 2 * 150 * 100) * 128},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ThumbnailWorkBytes(row.bytes, QLatin1String(row.ext)), row.work);
        if (row.work > MaxThumbnailWorkBytes) {
            EXPECT_THROW(MakeThumbnail(row.bytes, QLatin1String(row.ext)), ThumbnailRefused);
        }
    }
}

class ThumbnailTable : public ::testing::Test {
protected:
    TestCatalogue cat;
    std::optional<QByteArray> kept(qint32 id) { return ReadThumbnailFile(cat.db(), id); }
};

TEST_F(ThumbnailTable, GoesWithItsPictureWhenDeletedOrReplaced) {
    const QByteArray bytes = Jpeg(800, 600);
    const qint32 a = cat.addPicture(0, QStringLiteral("a"), bytes);
    const qint32 b = cat.addPicture(0, QStringLiteral("b"), bytes);
    const qint32 broken = cat.addPicture(0, QStringLiteral("c"), QByteArray("junk"));
    for (const qint32 id : {a, b})
        Keep(cat.db(), id, bytes);
    Keep(cat.db(), broken, QByteArray("junk"));
    ASSERT_TRUE(kept(a));
    EXPECT_EQ(ReadThumbnail(*kept(a)).size(), QSize(256, 192));
    // A picture that does not decode keeps the empty mark.
    EXPECT_EQ(kept(broken), QByteArray(""));

    DeleteItemRow(cat.db(), a);
    EXPECT_FALSE(kept(a));
    ASSERT_TRUE(StorePictureBytes(cat.db(), b, Jpeg(100, 100, 1), QStringLiteral(".jpg")));
    EXPECT_FALSE(kept(b));
    // A thumbnail made from the bytes before the replacement is not kept.
    EXPECT_FALSE(KeepThumbnailFile(cat.db(), b, bytes.size(),
                                   EncodeThumbnail(QImage(8, 8, QImage::Format_RGB32))));
    EXPECT_FALSE(kept(b));
    // Nor one for a row that is gone.
    EXPECT_FALSE(KeepThumbnailFile(cat.db(), a, bytes.size(), QByteArray("x")));
}

TEST_F(ThumbnailTable, AnOlderCatalogueGetsTheTableWhenTheProgramOpensIt) {
    for (const char* sql :
         {"DROP TRIGGER Thumb_Deleted", "DROP TRIGGER Thumb_Replaced", "DROP TABLE Thumb"})
        Execute(cat.db(), sql);
    ASSERT_FALSE(HasThumbnailTable(cat.db()));
    const qint32 id = cat.addPicture(0, QStringLiteral("a"), Jpeg(64, 64));
    cat.db().close();

    Database tool;
    tool.open(cat.path(), DatabasePassword());
    EXPECT_FALSE(HasThumbnailTable(tool)) << "a tool leaves the file as it found it";
    tool.close();
    Database program;
    program.open(cat.path(), DatabasePassword(), Database::Opener::Program);
    EXPECT_TRUE(HasThumbnailTable(program));
    Keep(program, id, Jpeg(64, 64));
    EXPECT_TRUE(ReadThumbnailFile(program, id));
    DeleteItemRow(program, id);
    EXPECT_FALSE(ReadThumbnailFile(program, id));
}
