// Small hostile JPEG files through the show path (header, decode, first paint
// of an 800 x 600 pane), the file dialog's preview and the grid's thumbnail:
// CPU time and memory taken by each, against showing (or making the thumbnail
// of) an ordinary 12-megapixel photo measured in the same run. Each case runs in a
// process of its own; its memory is how far the peak resident set rose.
//
//   build/bench/bench_hostile_pictures

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

#include "picture/JpegCodec.h"
#include "picture/Picture.h"
#include "picture/Thumbnail.h"
#include "support/Offscreen.h"
#include "support/PhotoLike.h"
#include "support/ResidentSet.h"
#include "tests/support/LibjpegWriter.h"
#include "ui/OpenPictureDialog.h"

namespace {

QByteArray EncodeWith(int width, int height, bool cmyk, bool progressive) {
    return StripedJpeg(width, height, cmyk, progressive, 75);
}

// The file with its first scan (the DC scan, a few hundred bytes) repeated
// until it holds that many scans.
QByteArray WithScans(const QByteArray& progressive, int scans) {
    const qsizetype first = progressive.indexOf(QByteArray("\xff\xda", 2));
    const qsizetype next = progressive.indexOf(QByteArray("\xff\xda", 2), first + 2);
    const QByteArray scan = progressive.mid(first, next - first);
    const int has = int(progressive.count(QByteArray("\xff\xda", 2)));
    return progressive.left(next) + scan.repeated(scans - has) + progressive.mid(next);
}

struct Figures {
    double cpuMs = 0;
    double wallMs = 0;
    double risenMiB = 0;
    bool error = false;
};

// Shows the bytes in the pane: header, pixels, first paint; false for an error.
bool ShowInPane(const QByteArray& bytes) {
    try {
        const Picture picture = Picture::FromStored(bytes, QStringLiteral(".jpg"));
        const QImage& pixels = picture.pixels();
        QImage pane(800, 600, QImage::Format_RGB32);
        const QRect exposed = pane.rect() & pixels.rect();
        QPainter(&pane).drawImage(exposed.topLeft(), pixels, exposed);
        return true;
    } catch (const PictureError&) {
        return false;
    }
}

// The file dialog's preview of the bytes as a file; false when it has none.
bool Preview(const QByteArray& bytes) {
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("picture.jpg")));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.close();
    int argc = 1;
    char name[] = "bench_hostile_pictures";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    TOpenPictureDialog dialog(nullptr);
    dialog.ShowPreview(file.fileName());
    return !dialog.Preview->pixmap().isNull();
}

// The grid's thumbnail of the bytes under ext; false when it has none.
bool Thumbnail(const QByteArray& bytes, const QString& ext) {
    try {
        return !EncodeThumbnail(MakeThumbnail(bytes, ext)).isEmpty();
    } catch (const PictureError&) {
        return false;
    }
}

// A header claiming width x height x bits, and length bytes in all.
QByteArray ShortBmp(int width, int height, int bits, int length) {
    QByteArray bytes(length, '\x01');
    const auto put = [&](int at, quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes[at + i] = char(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, quint32(length), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, quint32(width), 4);
    put(22, quint32(height), 4);
    put(26, 1, 2);
    put(28, quint32(bits), 2);
    return bytes;
}

// Runs work on the bytes in a child process. The child reports how far its
// resident memory rose above what it started with.
Figures Run(const std::function<bool(const QByteArray&)>& work, const QByteArray& bytes) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    QElapsedTimer wall;
    wall.start();
    const pid_t child = fork();
    if (child == 0) {
        const qint64 startKiB = ResidentKiB();
        int code = work(bytes) ? 0 : 3;
        const qint64 risenKiB = StatusKiB("VmHWM:") - startKiB;
        if (write(pipeEnds[1], &risenKiB, sizeof risenKiB) != sizeof risenKiB)
            code = 4;
        _exit(code);
    }
    close(pipeEnds[1]);
    qint64 risenKiB = -1;
    if (read(pipeEnds[0], &risenKiB, sizeof risenKiB) != sizeof risenKiB)
        risenKiB = -1;
    close(pipeEnds[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    Figures f;
    f.wallMs = double(wall.nsecsElapsed()) / 1e6;
    f.cpuMs = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
              (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    f.risenMiB = double(risenKiB) / 1024.0;
    f.error = WIFEXITED(status) && WEXITSTATUS(status) == 3;
    if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !f.error)) {
        std::fprintf(stderr, "the show ended abnormally (status %d)\n", status);
        std::exit(1);
    }
    return f;
}

} // namespace

int main() {
    const QByteArray photo = EncodeJpeg(PhotoLike(4000, 3000), 90);
    PreferOffscreenPlatform();
    const Figures reference = Run(ShowInPane, photo);
    std::printf("reference: 4000 x 3000 photo, %lld bytes: cpu %.0f ms, wall %.0f ms, "
                "memory +%.0f MiB\n",
                static_cast<long long>(photo.size()), reference.cpuMs, reference.wallMs,
                reference.risenMiB);

    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"baseline claiming 16384 x 16384",
         ClaimingSize(EncodeWith(64, 64, false, false), 16384, 16384)},
        {"progressive claiming 16384 x 16384",
         ClaimingSize(EncodeWith(64, 64, false, true), 16384, 16384)},
        {"CMYK progressive claiming 16384 x 16384",
         ClaimingSize(EncodeWith(64, 64, true, true), 16384, 16384)},
        {"progressive 256 x 256 with 3000 scans",
         WithScans(EncodeWith(256, 256, false, true), 3000)},
        {"progressive claiming 8000 x 8000 (within the limits)",
         ClaimingSize(EncodeWith(64, 64, false, true), 8000, 8000)},
    };
    for (const auto& c : cases) {
        const Figures f = Run(ShowInPane, c.bytes);
        std::printf("%s, %lld bytes: %s; cpu %.0f ms (%.2f x reference), wall %.0f ms, "
                    "memory +%.0f MiB (%.2f x reference)\n",
                    c.name, static_cast<long long>(c.bytes.size()), f.error ? "error" : "shown",
                    f.cpuMs, f.cpuMs / reference.cpuMs, f.wallMs, f.risenMiB,
                    f.risenMiB / reference.risenMiB);
    }
    // The preview scales the whole picture down; the 16384 x 16384 one is
    // within the limits and shows in the preview too.
    const Figures photoPreview = Run(Preview, photo);
    const Figures claimPreview = Run(Preview, cases[0].bytes);
    std::printf("file dialog preview: photo cpu %.0f ms, memory +%.0f MiB; %s: %s, cpu %.0f ms "
                "(%.2f x the photo's), memory +%.0f MiB\n",
                photoPreview.cpuMs, photoPreview.risenMiB, cases[0].name,
                claimPreview.error ? "no preview" : "previewed", claimPreview.cpuMs,
                claimPreview.cpuMs / photoPreview.cpuMs, claimPreview.risenMiB);

    // The grid's thumbnails of the worst files: a 12000 x 12000 flat 4:2:0
    // progressive JPEG whose scans, thousands of them, all come before the
    // colours' DC scan, and a 254-byte BMP claiming 16383 x 16383 x 32.
    const auto jpegThumbnail = [](const QByteArray& b) {
        return Thumbnail(b, QStringLiteral(".jpg"));
    };
    const Figures photoThumbnail = Run(jpegThumbnail, photo);
    std::printf("thumbnail: photo cpu %.0f ms, wall %.0f ms, memory +%.0f MiB\n",
                photoThumbnail.cpuMs, photoThumbnail.wallMs, photoThumbnail.risenMiB);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* ext;
    } thumbnails[] = {
        {"12000 x 12000 progressive, 5004 scans", ScanBomb(12000, 12000, 5004), ".jpg"},
        {"12000 x 12000 progressive, 204 scans", ScanBomb(12000, 12000, 204), ".jpg"},
        {"254-byte BMP claiming 16383 x 16383 x 32", ShortBmp(16383, 16383, 32, 254), ".bmp"},
    };
    for (const auto& c : thumbnails) {
        const QString ext = QString::fromLatin1(c.ext);
        const Figures f = Run([&ext](const QByteArray& b) { return Thumbnail(b, ext); }, c.bytes);
        std::printf("thumbnail of %s, %lld bytes: %s; cpu %.0f ms (%.2f x the photo's), wall %.0f "
                    "ms, memory +%.0f MiB (%.2f x the photo's)\n",
                    c.name, static_cast<long long>(c.bytes.size()), f.error ? "none" : "made",
                    f.cpuMs, f.cpuMs / photoThumbnail.cpuMs, f.wallMs, f.risenMiB,
                    f.risenMiB / photoThumbnail.risenMiB);
    }
    return 0;
}
