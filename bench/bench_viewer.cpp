// Showing a stored picture in the main window as a user does, by selecting its
// node: the row read and the header, the first paint of the visible part, and
// the rest of the decode until the whole picture is ready for zoom, copy,
// wallpaper and print, against a bare libjpeg-turbo decode of the same bytes
// measured in the same run. Once with the pane at the picture's top left, once
// scrolled to its middle; a 50-megapixel picture too. Then resident memory
// while 1,000 pictures are shown one after another, and one zoom step on the
// large picture, and the photo shown fitted to the window (a decode reduced
// through DCT scaling) against the same bare decode.
//
//   build/bench/bench_viewer

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include "picture/JpegCodec.h"
#include "picture/Zoom.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "support/BareJpegDecode.h"
#include "support/BenchTimer.h"
#include "support/PhotoLike.h"
#include "support/ResidentSet.h"
#include "support/Window.h"
#include "support/WindowMain.h"
#include "ui/mainUnit.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

namespace {

constexpr int Width = 4000;
constexpr int Height = 3000;
constexpr int Rounds = 9;
// Three rows of the same photo: the one selected next is never the one on
// screen, so every show decodes afresh.
constexpr qint32 PhotoIds[3] = {1, 2, 3};
// A camera picture of 50 megapixels, two rows of it.
constexpr int LargeWidth = 8192;
constexpr int LargeHeight = 6144;
constexpr int LargeRounds = 3;
constexpr qint32 LargeIds[2] = {4, 5};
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

Node NodeOf(const TForm1& form, qint32 id) {
    for (int i = 0; i < TopLevelCount(ControlOf(form)); ++i) {
        Node item = TopLevel(ControlOf(form), i);
        if (item->id() == id)
            return item;
    }
    Fail("a stored picture has no node in the catalogue tree");
}

PictureView* NaturalView(const TForm1& form) {
    return ControlOf<PictureView>(form, "Image1");
}

// Selecting the node runs ShowItem (row read, header); the first paint then
// decodes the rows it shows, and the pending updates of the window follow.
void ShowAndPaint(TForm1& form, Node node) {
    SetCurrent(ControlOf(form), node);
    NaturalView(form)->repaint();
    QCoreApplication::processEvents();
}

struct ShowTimes {
    double firstPaint = 0; // from the click until the visible part is on screen
    double whole = 0;      // from the click until the whole picture is ready
    // CPU time of the same: the user-interface thread's until the first
    // paint, every thread's until the whole picture.
    double firstPaintCpu = 0;
    double wholeCpu = 0;
};

// One show as a user sees it, then what zoom, copy, wallpaper and print ask
// for: the whole picture, which waits for the rest of the decode.
ShowTimes TimeShow(TForm1& form, Node node, QSize size) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    const double threadStart = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    const double processStart = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const auto start = Clock::now();
    ShowAndPaint(form, node);
    const auto painted = Clock::now();
    const double threadPainted = CpuMilliseconds(CLOCK_THREAD_CPUTIME_ID);
    const QImage& whole = NaturalView(form)->picture().pixels();
    const auto ready = Clock::now();
    const double processReady = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    if (whole.size() != size)
        Fail("the picture was not shown whole at its size");
    return {ms(painted - start), ms(ready - start), threadPainted - threadStart,
            processReady - processStart};
}

void Scroll(TForm1& form, double fraction) {
    auto* pane = ControlOf<QScrollArea>(form, "ScrollBox1");
    for (QScrollBar* bar : {pane->horizontalScrollBar(), pane->verticalScrollBar()})
        bar->setValue(int(bar->maximum() * fraction));
    QCoreApplication::processEvents();
}

struct Figures {
    std::vector<double> firstPaint, whole, firstPaintCpu, wholeCpu;
    void add(ShowTimes t) {
        firstPaint.push_back(t.firstPaint);
        whole.push_back(t.whole);
        firstPaintCpu.push_back(t.firstPaintCpu);
        wholeCpu.push_back(t.wholeCpu);
    }
};

// A bare decode's wall and CPU time.
struct Decode {
    double ms = 0;
    double cpuMs = 0;
};

Decode TimeBareDecode(const QByteArray& jpeg) {
    const double cpuStart = CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID);
    const double ms = Milliseconds([&] { BareJpegDecode(jpeg); });
    return {ms, CpuMilliseconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart};
}

Decode MedianDecode(const std::vector<Decode>& runs) {
    std::vector<double> ms, cpu;
    for (const Decode& d : runs) {
        ms.push_back(d.ms);
        cpu.push_back(d.cpuMs);
    }
    return {Median(ms), Median(cpu)};
}

void Print(const char* what, const Figures& f, Decode bare, bool targets) {
    const double first = Median(f.firstPaint);
    const double whole = Median(f.whole);
    std::printf("%s: first paint %.1f ms, whole picture ready %.1f ms\n", what, first, whole);
    std::printf("  first paint / decode: %.3f%s; CPU time %.3f\n", first / bare.ms,
                targets ? " (target at most 0.35)" : "", Median(f.firstPaintCpu) / bare.cpuMs);
    std::printf("  whole ready / decode: %.3f%s; CPU time %.3f\n", whole / bare.ms,
                targets ? " (target at most 1.1)" : "", Median(f.wholeCpu) / bare.cpuMs);
}

double MiB(qint64 kib) {
    return kib / 1024.0;
}

int Run() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const QByteArray photo = EncodeJpeg(PhotoLike(Width, Height), 90);
    const QByteArray large = EncodeJpeg(PhotoLike(LargeWidth, LargeHeight, 7), 90);
    std::printf("picture: %d x %d JPEG at quality 90, %lld bytes\n", Width, Height,
                static_cast<long long>(photo.size()));
    std::vector<qint32> moderateIds;
    {
        Database db;
        db.create(path, DatabasePassword());
        for (qint32 id : PhotoIds)
            Insert(db, id, QStringLiteral("photo %1").arg(id), photo);
        for (qint32 id : LargeIds)
            Insert(db, id, QStringLiteral("large %1").arg(id), large);
        for (int i = 0; i < ModerateCount; ++i) {
            const qint32 id = 10 + i;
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

    std::vector<Node> photoNodes;
    for (qint32 id : PhotoIds)
        photoNodes.push_back(NodeOf(form, id));
    const QSize photoSize(Width, Height);
    // Once each, so that first-time costs of the window fall outside the figures.
    for (Node node : photoNodes)
        TimeShow(form, node, photoSize);
    const QSize pane = ControlOf<QScrollArea>(form, "ScrollBox1")->viewport()->size();

    // Rounds interleave the measurements so that load from other work on the
    // machine falls on all of them alike. Each show waits for the whole
    // picture, so no decode runs on while the next is timed.
    Figures topLeft, middle;
    std::vector<Decode> bare;
    std::vector<double> read;
    std::size_t next = 0;
    const auto nextPhoto = [&] { return photoNodes[next++ % photoNodes.size()]; };
    for (int round = 0; round < Rounds; ++round) {
        const auto timeBare = [&] { bare.push_back(TimeBareDecode(photo)); };
        // Each goes first in every other round: neither always meets the
        // memory the other has just released.
        if (round % 2 == 1)
            timeBare();
        Scroll(form, 0.0);
        topLeft.add(TimeShow(form, nextPhoto(), photoSize));
        Scroll(form, 0.5);
        middle.add(TimeShow(form, nextPhoto(), photoSize));
        if (round % 2 == 0)
            timeBare();
        read.push_back(Milliseconds([&] {
            const auto row = ReadItemRow(StoreOf(form), PhotoIds[0]);
            if (!row || row->pic.size() != photo.size())
                Fail("the stored row did not come back whole");
        }));
    }
    const Decode bareDecode = MedianDecode(bare);
    const double bareMs = bareDecode.ms;
    const double readMs = Median(read);

    // The camera picture, fewer rounds.
    Scroll(form, 0.0);
    Figures largeFigures;
    std::vector<Decode> largeBare;
    const QSize largeSize(LargeWidth, LargeHeight);
    for (int round = 0; round < LargeRounds; ++round) {
        largeFigures.add(TimeShow(form, NodeOf(form, LargeIds[round % 2]), largeSize));
        largeBare.push_back(TimeBareDecode(large));
        Scroll(form, 0.0);
    }
    const Decode largeBareDecode = MedianDecode(largeBare);

    // Memory: a leak of a picture per show would grow by megabytes per hundred shows.
    std::vector<Node> moderateNodes;
    for (qint32 id : moderateIds)
        moderateNodes.push_back(NodeOf(form, id));
    qint64 rssAfterFirst = 0;
    // Measured once the picture on screen is whole, so that only pictures
    // given up could make a difference.
    const auto resident = [&form] {
        NaturalView(form)->picture().pixels();
        return ResidentKiB();
    };
    for (int i = 0; i < ModerateShows; ++i) {
        ShowAndPaint(form, moderateNodes[i % ModerateCount]);
        if (i + 1 == ModerateCount)
            rssAfterFirst = resident();
    }
    const qint64 rssAfterAll = resident();
    if (rssAfterFirst < 0 || rssAfterAll < 0)
        Fail("the system does not report the resident set size (VmRSS)");

    // Zoom: one enlarge step from natural size, rendered and painted.
    ShowAndPaint(form, photoNodes[0]);
    const float factor = StepZoom(1.0f, +1);
    std::vector<double> zoom;
    ViewerCommands& viewer = *form.findChild<ViewerCommands*>();
    for (int round = 0; round < Rounds; ++round) {
        zoom.push_back(Milliseconds([&] {
            viewer.ZoomOutMenuClick();
            ControlOf<PictureView>(form, "Image2")->repaint();
            QCoreApplication::processEvents();
        }));
        if (ControlOf<PictureView>(form, "Image2")->isHidden() ||
            form.findChild<ViewerCommands*>()->ZoomFactor() != factor)
            Fail("the zoom step did not show a rendering");
        viewer.OldSizeMenuClick();
        QCoreApplication::processEvents();
    }
    const double zoomMs = Median(zoom);
    const QSize zoomedSize = ZoomedSize(QSize(Width, Height), factor);

    // Fit to the window: from the click until the fitted picture is painted.
    form.Item("FitWindowMenu")->trigger();
    std::vector<double> fittedShows;
    for (int round = 0; round < Rounds + 1; ++round) {
        const double ms = Milliseconds([&] { ShowAndPaint(form, nextPhoto()); });
        if (round > 0) // the first show switches from natural size
            fittedShows.push_back(ms);
        if (NaturalView(form)->width() >= Width)
            Fail("the picture was not shown fitted to the window");
    }
    const QSize fittedSize = NaturalView(form)->size();
    form.Item("FitWindowMenu")->trigger();
    const double fittedMs = Median(fittedShows);

    const QList<Prompts::Shown> shown = Prompts::TakeShown();
    if (!shown.isEmpty()) {
        std::fprintf(stderr, "bench_viewer: a dialog opened: %s\n",
                     qPrintable(shown.first().caption + QStringLiteral(": ") + shown.first().text));
        return 1;
    }

    std::printf("median of %d runs each; the pane shows %d x %d pixels\n", Rounds, pane.width(),
                pane.height());
    std::printf("bare libjpeg-turbo decode: %.1f ms (CPU %.1f ms)\n", bareMs, bareDecode.cpuMs);
    Print("show, pane at the top left", topLeft, bareDecode, true);
    Print("show, pane scrolled to the middle", middle, bareDecode, false);
    std::printf("store read of the row (ReadItemRow): %.1f ms\n", readMs);
    std::printf("store read / decode: %.3f\n", readMs / bareMs);
    std::printf("%d x %d picture (%d runs): bare decode %.1f ms (CPU %.1f ms)\n", LargeWidth,
                LargeHeight, LargeRounds, largeBareDecode.ms, largeBareDecode.cpuMs);
    Print("show, pane at the top left", largeFigures, largeBareDecode, false);
    std::printf("resident after %d shows of %d x %d pictures: %.1f MiB\n", ModerateCount,
                ModerateWidth, ModerateHeight, MiB(rssAfterFirst));
    std::printf("resident after %d shows: %.1f MiB (growth %+.1f MiB)\n", ModerateShows,
                MiB(rssAfterAll), MiB(rssAfterAll - rssAfterFirst));
    std::printf("zoom step (ZoomOutMenuClick to %d x %d, painted): %.1f ms\n", zoomedSize.width(),
                zoomedSize.height(), zoomMs);
    std::printf("zoom step / decode: %.3f\n", zoomMs / bareMs);
    std::printf("fitted show (%d x %d in the pane, painted): %.1f ms\n", fittedSize.width(),
                fittedSize.height(), fittedMs);
    std::printf("fitted / decode: %.3f (target at most 0.3)\n", fittedMs / bareMs);
    std::printf("command: build/bench/bench_viewer\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WindowBenchmarkMain(argc, argv, "bench_viewer", Run);
}
