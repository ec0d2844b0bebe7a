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
#include <memory>
#include <random>
#include <vector>

#include <jpeglib.h>

#include <QTemporaryDir>

#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "store/Database.h"
#include "store/ItemRows.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Rounds = 15;

// Smooth gradients, soft shapes, fine texture and sensor-like noise:
// compresses like a photo (about 4 MB at quality 90).
QImage PhotoLike() {
    QImage image(Width, Height, QImage::Format_RGB888);
    std::minstd_rand random(2024);
    std::uniform_int_distribution<int> noise(-10, 10);
    for (int y = 0; y < Height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < Width; ++x) {
            const int dx = x - Width / 3;
            const int dy = y - Height / 2;
            const int spot = std::max(0, 90 - (dx * dx + dy * dy) / 20000);
            const int sky = 255 * y / Height;
            const int texture = ((x * 7 + y * 3) % 23) - 11 + ((x / 5 + y / 3) % 9);
            const int channels[3] = {60 + sky / 2 + spot + texture, 90 + 120 * x / Width + texture,
                                     200 - sky / 2 - texture};
            for (int c = 0; c < 3; ++c) {
                line[x * 3 + c] = uchar(std::clamp(channels[c] + noise(random), 0, 255));
            }
        }
    }
    return image;
}

// The reference: the plain libjpeg-turbo loop into a fresh RGB buffer, as any
// decoder that keeps the picture must do.
std::unique_ptr<unsigned char[]> BareDecode(const QByteArray& bytes) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    jpeg_start_decompress(&cinfo);
    const std::size_t stride = std::size_t{cinfo.output_width} * 3;
    std::unique_ptr<unsigned char[]> pixels(new unsigned char[stride * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows[16];
        const JDIMENSION count =
            std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
        for (JDIMENSION i = 0; i < count; ++i) {
            rows[i] = pixels.get() + (cinfo.output_scanline + i) * stride;
        }
        jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

double Milliseconds(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

} // namespace

int main() {
    const QByteArray jpeg = EncodeJpeg(PhotoLike(), 90);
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
        bare.push_back(Milliseconds([&] { BareDecode(jpeg); }));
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
