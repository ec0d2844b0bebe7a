// Showing a stored 12-megapixel JPEG: reading its row from show.mdb, decoding
// it through Picture, and one zoom step, each against a bare libjpeg-turbo
// decode of the same bytes measured in the same run.
//
//   build/bench/bench_picture

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <QTemporaryDir>

#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "support/BareJpegDecode.h"
#include "support/BenchTimer.h"
#include "support/PhotoLike.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Rounds = 15;

} // namespace

int main() {
    const QByteArray jpeg = EncodeJpeg(PhotoLike(Width, Height), 90);
    std::printf("picture: %d x %d JPEG at quality 90, %lld bytes\n", Width, Height,
                static_cast<long long>(jpeg.size()));

    QTemporaryDir dir;
    Database db;
    db.create(dir.filePath(QStringLiteral("show.mdb")), DatabasePassword());
    // One row per round: each read then finds its row outside SQLite's page
    // cache and decrypts it, as showing a picture not seen before does.
    for (int round = 0; round < Rounds; ++round) {
        ItemRow stored;
        stored.id = round + 1;
        stored.fname = QStringLiteral("photo %1").arg(round + 1);
        stored.ext = QStringLiteral(".jpg");
        stored.pic = jpeg;
        InsertItemRow(db, stored);
    }

    const float factor = StepZoom(1.0f, +1);
    const QSize zoomedSize = ZoomedSize(QSize(Width, Height), factor);
    const QImage natural = DecodeJpeg(jpeg);

    // Rounds interleave the four measurements so that load from other work on
    // the machine falls on all of them alike.
    std::vector<double> read, bare, picture, zoom;
    for (int round = 0; round < Rounds; ++round) {
        read.push_back(Milliseconds([&] {
            const auto row = ReadItemRow(db, round + 1);
            if (!row || row->pic.size() != jpeg.size()) {
                std::fprintf(stderr, "the stored row did not come back whole\n");
                std::exit(1);
            }
        }));
        bare.push_back(Milliseconds([&] { BareJpegDecode(jpeg); }));
        picture.push_back(Milliseconds([&] {
            const Picture shown = Picture::FromStored(jpeg, QStringLiteral(".jpg"));
            if (shown.pixels().size() != QSize(Width, Height)) {
                std::fprintf(stderr, "the picture decoded to the wrong size\n");
                std::exit(1);
            }
        }));
        zoom.push_back(Milliseconds([&] { RenderZoomed(natural, zoomedSize); }));
    }

    const double readMs = Median(read);
    const double bareMs = Median(bare);
    const double pictureMs = Median(picture);
    const double zoomMs = Median(zoom);
    std::printf("median of %d runs each\n", Rounds);
    std::printf("store read of the row (ReadItemRow): %.1f ms\n", readMs);
    std::printf("bare libjpeg-turbo decode: %.1f ms\n", bareMs);
    std::printf("Picture::FromStored + pixels(): %.1f ms\n", pictureMs);
    std::printf("zoom step (RenderZoomed at %.7f to %d x %d): %.1f ms\n", factor,
                zoomedSize.width(), zoomedSize.height(), zoomMs);
    std::printf("read / decode: %.3f (target at most 0.25)\n", readMs / bareMs);
    std::printf("Picture path / bare decode: %.3f (target at most 1.05)\n", pictureMs / bareMs);
    std::printf("zoom step / decode: %.3f\n", zoomMs / bareMs);
    std::printf("command: build/bench/bench_picture\n");
    return 0;
}
