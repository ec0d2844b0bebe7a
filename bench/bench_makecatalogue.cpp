// Makes a catalogue for benchmarks, screenshots and manual runs:
//
//   bench_makecatalogue PATH N PICTURE_BYTES [PICTURE_PERCENT]
//
// N items in nested folders, PICTURE_PERCENT of them (90 unless given) JPEG
// pictures of at least PICTURE_BYTES each, about 5% bookmarked, a few folders
// locked with the password "bench". The same arguments give the same rows.

#include "support/CatalogueGenerator.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <QCoreApplication>
#include <QStringList>

namespace {

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "bench_makecatalogue: %s\n"
                 "usage: bench_makecatalogue PATH N PICTURE_BYTES [PICTURE_PERCENT]\n",
                 problem);
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args.size() > 5)
        return Usage("wrong number of arguments");
    bool ok = false;
    CatalogueShape shape;
    shape.items = args[2].toInt(&ok);
    if (!ok || shape.items < 0)
        return Usage("N must be a whole number, 0 or more");
    shape.pictureBytes = args[3].toLongLong(&ok);
    if (!ok || shape.pictureBytes < 1)
        return Usage("PICTURE_BYTES must be a whole number, 1 or more");
    if (args.size() == 5) {
        const int percent = args[4].toInt(&ok);
        if (!ok || percent < 0 || percent > 100)
            return Usage("PICTURE_PERCENT must be a whole number from 0 to 100");
        shape.pictureShare = percent / 100.0;
    }
    try {
        const auto start = std::chrono::steady_clock::now();
        const CatalogueSummary made = MakeCatalogue(args[1], shape);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("%s: %d folders (%d locked), %d pictures (%.1f MB), %d bookmarked, "
                    "%d folder levels, made in %.1f s\n",
                    qUtf8Printable(args[1]), made.folders, made.lockedFolders, made.pictures,
                    made.pictureBytesTotal / 1e6, made.bookmarks, made.depth, seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_makecatalogue: %s\n", e.what());
        return 1;
    }
    return 0;
}
