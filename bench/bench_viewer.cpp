// Showing a stored picture in the main window as a user does, by selecting its
// node: the row read, the header, and the full decode at the first paint,
// against a bare libjpeg-turbo decode of the same bytes measured in the same
// run. Then resident memory while 1,000 pictures are shown one after another,
// and one zoom step on the large picture.
//
//   build/bench/bench_viewer

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "picture/JpegCodec.h"
#include "picture/Zoom.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "support/BareJpegDecode.h"
#include "support/BenchTimer.h"
#include "support/Offscreen.h"
#include "support/PhotoLike.h"
#include "support/ResidentSet.h"
#include "support/Window.h"
#include "ui/ItemRec.h"
#include "ui/mainUnit.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Rounds = 9;
constexpr qint32 PhotoIds[2] = {1, 2};
// The memory run: distinct moderate pictures shown round-robin.
constexpr int ModerateCount = 50;
constexpr int ModerateWidth = 1600;
constexpr int ModerateHeight = 1200;
constexpr int ModerateShows = 1000;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_viewer: %s\n", what);
    std::exit(1);
}

void Insert(Database& db, qint32 id, const QString& name, const QByteArray& jpeg) {
    ItemRow row;
    row.id = id;
    row.fname = name;
    row.ext = QStringLiteral(".jpg");
    row.pic = jpeg;
    InsertItemRow(db, row);
}

QTreeWidgetItem* NodeOf(const TForm1& form, qint32 id) {
    for (int i = 0; i < ControlOf(form)->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = ControlOf(form)->topLevelItem(i);
        if (AsItemNode(item)->rec()->ID == id)
            return item;
    }
    Fail("a stored picture has no node in the catalogue tree");
}

// Selecting the node runs ShowItem (row read, header); the first paint then
// decodes the pixels, and the pending updates of the window follow.
void ShowAndPaint(TForm1& form, QTreeWidgetItem* node) {
    ControlOf(form)->setCurrentItem(node);
    ControlOf<PictureView>(form, "Image1")->repaint();
    QCoreApplication::processEvents();
}

double MiB(qint64 kib) {
    return kib / 1024.0;
}

int Run() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const QByteArray photo = EncodeJpeg(PhotoLike(Width, Height), 90);
    std::printf("picture: %d x %d JPEG at quality 90, %lld bytes\n", Width, Height,
                static_cast<long long>(photo.size()));
    std::vector<qint32> moderateIds;
    {
        Database db;
        db.create(path, DatabasePassword());
        // Two rows of the same photo: selecting one after the other shows a
        // picture not yet decoded every time.
        Insert(db, PhotoIds[0], QStringLiteral("photo A"), photo);
        Insert(db, PhotoIds[1], QStringLiteral("photo B"), photo);
        for (int i = 0; i < ModerateCount; ++i) {
            const qint32 id = 3 + i;
            Insert(db, id, QStringLiteral("moderate %1").arg(i + 1, 2, 10, QLatin1Char('0')),
                   EncodeJpeg(PhotoLike(ModerateWidth, ModerateHeight, 100 + i), 90));
            moderateIds.push_back(id);
        }
    }

    TForm1 form(path);
    if (!form.FormCreate())
        Fail("the main window did not start");
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();

    QTreeWidgetItem* const photoNodes[2] = {NodeOf(form, PhotoIds[0]), NodeOf(form, PhotoIds[1])};
    // Once each, so that first-time costs of the window fall outside the figures.
    ShowAndPaint(form, photoNodes[0]);
    ShowAndPaint(form, photoNodes[1]);

    // Rounds interleave the measurements so that load from other work on the
    // machine falls on all of them alike.
    std::vector<double> show, decodedAfter, bare, read;
    for (int round = 0; round < Rounds; ++round) {
        const int which = round % 2;
        const auto timeBare = [&] { bare.push_back(Milliseconds([&] { BareJpegDecode(photo); })); };
        // Each goes first in every other round: neither always meets the
        // memory the other has just released.
        if (which == 1)
            timeBare();
        show.push_back(Milliseconds([&] { ShowAndPaint(form, photoNodes[which]); }));
        if (ControlOf<PictureView>(form, "Image1")->picture().size() != QSize(Width, Height))
            Fail("the photo was not shown at its size");
        // Nearly free when the paint above already decoded the pixels.
        decodedAfter.push_back(
            Milliseconds([&] { ControlOf<PictureView>(form, "Image1")->picture().pixels(); }));
        if (which == 0)
            timeBare();
        read.push_back(Milliseconds([&] {
            const auto row = ReadItemRow(StoreOf(form), PhotoIds[which]);
            if (!row || row->pic.size() != photo.size())
                Fail("the stored row did not come back whole");
        }));
    }
    const double showMs = Median(show);
    const double bareMs = Median(bare);
    const double readMs = Median(read);
    if (Median(decodedAfter) > 0.05 * bareMs)
        Fail("the paint did not decode the picture inside the timed show");

    // Memory: a leak of a picture per show would grow by megabytes per hundred shows.
    std::vector<QTreeWidgetItem*> moderateNodes;
    for (qint32 id : moderateIds)
        moderateNodes.push_back(NodeOf(form, id));
    qint64 rssAfterFirst = 0;
    for (int i = 0; i < ModerateShows; ++i) {
        ShowAndPaint(form, moderateNodes[i % ModerateCount]);
        if (i + 1 == ModerateCount)
            rssAfterFirst = ResidentKiB();
    }
    const qint64 rssAfterAll = ResidentKiB();
    if (rssAfterFirst < 0 || rssAfterAll < 0)
        Fail("the system does not report the resident set size (VmRSS)");

    // Zoom: one enlarge step from natural size, rendered and painted.
    ShowAndPaint(form, photoNodes[0]);
    const float factor = StepZoom(1.0f, +1);
    std::vector<double> zoom;
    for (int round = 0; round < Rounds; ++round) {
        zoom.push_back(Milliseconds([&] {
            form.ZoomOutMenuClick();
            ControlOf<PictureView>(form, "Image2")->repaint();
            QCoreApplication::processEvents();
        }));
        if (ControlOf<PictureView>(form, "Image2")->isHidden() ||
            form.findChild<ViewerCommands*>()->ZoomFactor() != factor)
            Fail("the zoom step did not show a rendering");
        form.OldSizeMenuClick();
        QCoreApplication::processEvents();
    }
    const double zoomMs = Median(zoom);
    const QSize zoomedSize = ZoomedSize(QSize(Width, Height), factor);

    const QList<Prompts::Shown> shown = Prompts::TakeShown();
    if (!shown.isEmpty()) {
        std::fprintf(stderr, "bench_viewer: a dialog opened: %s\n",
                     qPrintable(shown.first().caption + QStringLiteral(": ") + shown.first().text));
        return 1;
    }

    std::printf("median of %d runs each\n", Rounds);
    std::printf("show (select the node: row read + header, first paint: full decode): %.1f ms\n",
                showMs);
    std::printf("store read of the row (ReadItemRow): %.1f ms\n", readMs);
    std::printf("bare libjpeg-turbo decode: %.1f ms\n", bareMs);
    std::printf("show / decode: %.3f (target at most 1.3)\n", showMs / bareMs);
    std::printf("store read / decode: %.3f\n", readMs / bareMs);
    std::printf("resident after %d shows of %d x %d pictures: %.1f MiB\n", ModerateCount,
                ModerateWidth, ModerateHeight, MiB(rssAfterFirst));
    std::printf("resident after %d shows: %.1f MiB (growth %+.1f MiB)\n", ModerateShows,
                MiB(rssAfterAll), MiB(rssAfterAll - rssAfterFirst));
    std::printf("zoom step (ZoomOutMenuClick to %d x %d, painted): %.1f ms\n", zoomedSize.width(),
                zoomedSize.height(), zoomMs);
    std::printf("zoom step / decode: %.3f\n", zoomMs / bareMs);
    std::printf("command: build/bench/bench_viewer\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    // An error box would wait for a person; it is recorded and reported instead.
    Prompts::SetUnattended(true);
    try {
        return Run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_viewer: %s\n", e.what());
        return 1;
    }
}
