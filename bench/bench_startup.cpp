// Start-up on generated catalogues of 1,000, 10,000 and 100,000 items:
// opening show.mdb and loading both trees, against the bare query of the
// tree's columns on the same file; the same 100,000-item tree with 10 KB and
// with 200 KB pictures; the tree's memory; NextItemId and CountItems against
// full scans; the main window from its start until it is on screen with
// 100,000 and 1,000,000 items against an empty catalogue. Every figure is a
// ratio to a reference measured in this run.
//
//   build/bench/bench_startup [--quick]     (--quick: 1,000 and 10,000 items only,
//                                             the window with 10,000 items)

#include "catalogue/CatalogueItems.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/Offscreen.h"
#include "support/ResidentSet.h"
#include "support/Window.h"
#include "ui/Catalogue.h"
#include "ui/mainUnit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <exception>
#include <functional>
#include <malloc.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTreeView>
#include <vector>

namespace {

constexpr int Runs = 3;
// The picture-size pair is compared with itself: more runs steady the ratio.
constexpr int PairRuns = 5;
constexpr double ScaleShare = 0.9;
// 90,000 pictures of 200 KB would fill 18 GB: the picture-size pair keeps a
// quarter of its rows pictures, so both files hold the same rows in ~5.7 GB.
constexpr double PairShare = 0.25;
constexpr qsizetype SmallPicture = 10 * 1024;
constexpr qsizetype LargePicture = 200 * 1024;
// The window's catalogues reach a million items: small pictures keep the file small.
constexpr qsizetype WindowPicture = 1024;
// Calls per timed batch: one call is too short to time on its own.
constexpr int IdCalls = 1000;
constexpr int CountCalls = 20;

bool failed = false;

void Fail(const QString& what) {
    std::printf("FAILED: %s\n", qUtf8Printable(what));
    std::fflush(stdout);
    failed = true;
}

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

QString Kb(qsizetype bytes) {
    return QStringLiteral("%1 KB").arg(bytes / 1024);
}

struct GeneratedCatalogue {
    QString path;
    CatalogueShape shape;
    CatalogueSummary made;
};

// Rough size of the file: a 10 KB picture takes a whole 16 KiB page, a
// picture of a few KB shares a page with its neighbours.
qint64 EstimatedBytes(const CatalogueShape& shape) {
    const qint64 pictures = qint64(shape.items * shape.pictureShare);
    const qint64 perPicture = shape.pictureBytes <= 4096
                                  ? shape.pictureBytes + 512
                                  : std::max<qint64>(16384, shape.pictureBytes * 21 / 20);
    return pictures * perPicture + qint64(shape.items) * 512;
}

bool Make(GeneratedCatalogue& cat) {
    const qint64 needed = EstimatedBytes(cat.shape);
    const qint64 free = QStorageInfo(QFileInfo(cat.path).absolutePath()).bytesAvailable();
    if (free < needed + (qint64(1) << 30)) {
        std::printf("skipped %d items (%s pictures): needs about %.1f GB, %.1f GB free\n",
                    cat.shape.items, qUtf8Printable(Kb(cat.shape.pictureBytes)), needed / 1e9,
                    free / 1e9);
        return false;
    }
    const auto start = Clock::now();
    cat.made = MakeCatalogue(cat.path, cat.shape);
    std::printf("made %d items (%s pictures): %d folders (%d locked) in %d levels, %d pictures, "
                "%d bookmarked, file %.0f MB, in %.1f s\n",
                cat.shape.items, qUtf8Printable(Kb(cat.shape.pictureBytes)), cat.made.folders,
                cat.made.lockedFolders, cat.made.depth, cat.made.pictures, cat.made.bookmarks,
                QFileInfo(cat.path).size() / 1e6, MsSince(start) / 1000);
    std::fflush(stdout);
    return true;
}

// Reads the whole file once, so every timed run finds it in the OS cache.
void WarmFileCache(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    QByteArray chunk(4 << 20, Qt::Uninitialized);
    while (file.read(chunk.data(), chunk.size()) > 0) {
    }
}

// Every row of the tree, shut folders included (the model gives their rows).
int CountNodes(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    const int rows = model.rowCount(parent);
    int nodes = rows;
    for (int row = 0; row < rows; ++row)
        nodes += CountNodes(model, model.index(row, 0, parent));
    return nodes;
}

int CountNodes(const QTreeView* tree) {
    return CountNodes(*tree->model());
}

// CPU time of this thread: builds of others on the shared machine stretch
// the wall time of a run, much less its CPU time.
double ThreadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct StartupFigures {
    double loadMs = 0; // OpenDatabase + ReloadTrees
    double openMs = 0;
    double treesMs = 0;
    double loadCpuMs = 0;
    double bareMs = 0;
};

// A fresh main window, as at start-up: OpenDatabase, then ReloadTrees.
StartupFigures LoadOnce(const GeneratedCatalogue& cat, bool check) {
    TForm1 form(cat.path);
    StartupFigures f;
    const double cpu = ThreadCpuMs();
    auto start = Clock::now();
    form.OpenDatabase();
    f.openMs = MsSince(start);
    start = Clock::now();
    form.findChild<Catalogue*>()->ReloadTrees();
    f.treesMs = MsSince(start);
    f.loadCpuMs = ThreadCpuMs() - cpu;
    f.loadMs = f.openMs + f.treesMs;
    if (check) {
        const int nodes = CountNodes(ControlOf(form));
        const int marked = TopLevelCount(ControlOf(form, "TreeView2"));
        if (nodes != cat.shape.items || marked != cat.made.bookmarks)
            Fail(QStringLiteral("%1: the trees hold %2 nodes and %3 bookmarks, the file %4 and %5")
                     .arg(cat.path)
                     .arg(nodes)
                     .arg(marked)
                     .arg(cat.shape.items)
                     .arg(cat.made.bookmarks));
    }
    return f;
}

// The tree's columns, stepped to the end on a fresh connection (opened untimed).
double BareQueryMs(const GeneratedCatalogue& cat) {
    Database db;
    db.open(cat.path, DatabasePassword());
    const auto start = Clock::now();
    Statement select(db, "SELECT ID, PID, FName, Folder, BMark, Pass FROM PData ORDER BY PID");
    int rows = 0;
    while (select.step())
        ++rows;
    const double ms = MsSince(start);
    if (rows != cat.shape.items)
        Fail(QStringLiteral("%1: the bare query gave %2 rows").arg(cat.path).arg(rows));
    return ms;
}

void Report(const GeneratedCatalogue& cat, const StartupFigures& f) {
    std::printf("startup %d items (%s pictures): load %.1f ms (OpenDatabase %.1f + ReloadTrees "
                "%.1f; CPU %.1f), bare query %.1f ms, ratio %.2f (ReloadTrees alone %.2f)\n",
                cat.shape.items, qUtf8Printable(Kb(cat.shape.pictureBytes)), f.loadMs, f.openMs,
                f.treesMs, f.loadCpuMs, f.bareMs, f.loadMs / f.bareMs, f.treesMs / f.bareMs);
    std::fflush(stdout);
}

// Medians of runs of every catalogue given, their runs interleaved so that a
// slow moment of the machine does not fall on one catalogue alone.
std::vector<StartupFigures> MeasureStartup(const std::vector<const GeneratedCatalogue*>& cats,
                                           int runs) {
    for (const GeneratedCatalogue* cat : cats)
        WarmFileCache(cat->path);
    std::vector<std::vector<StartupFigures>> samples(cats.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < cats.size(); ++i)
            samples[i].push_back(LoadOnce(*cats[i], run == 0));
        for (size_t i = 0; i < cats.size(); ++i)
            samples[i].back().bareMs = BareQueryMs(*cats[i]);
    }
    std::vector<StartupFigures> figures;
    for (size_t i = 0; i < cats.size(); ++i) {
        const auto median = [&](double StartupFigures::*field) {
            std::vector<double> values;
            for (const StartupFigures& f : samples[i])
                values.push_back(f.*field);
            return Median(values);
        };
        figures.push_back({median(&StartupFigures::loadMs), median(&StartupFigures::openMs),
                           median(&StartupFigures::treesMs), median(&StartupFigures::loadCpuMs),
                           median(&StartupFigures::bareMs)});
        Report(*cats[i], figures.back());
    }
    return figures;
}

// Run in a process of its own, so that nothing loaded before blurs the figures.
int TreeMemoryChild(const QString& path) {
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    const auto rss = [] { return ResidentKiB() * 1024; };
    TForm1 form(path);
    form.OpenDatabase();
    const qint64 heapBefore = heap();
    const qint64 rssBefore = rss();
    form.findChild<Catalogue*>()->ReloadTrees();
    const qint64 heapLoaded = heap() - heapBefore;
    const qint64 rssLoaded = rss() - rssBefore;
    // Every folder read, as after the first search.
    CatalogueItems& items = ItemsOf(ControlOf(form));
    items.records().forEachBelow(CatalogueItems::Root, [](qint32, TItemKind, QStringView) {});
    std::printf("%lld %lld %d %lld\n", heapLoaded, rssLoaded,
                CountNodes(ControlOf(form)) + TopLevelCount(ControlOf(form, "TreeView2")),
                heap() - heapBefore);
    return 0;
}

void MeasureTreeMemory(const GeneratedCatalogue& cat) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--tree-memory"), cat.path});
    const bool finished = child.waitForFinished(-1);
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (!finished || child.exitCode() != 0 || values.size() != 4) {
        Fail(QStringLiteral("measuring the tree's memory: %1")
                 .arg(QString::fromLocal8Bit(child.readAllStandardError())));
        return;
    }
    const double heap = values[0].toDouble();
    const double rss = values[1].toDouble();
    const double whole = values[3].toDouble();
    std::printf("tree memory %d items (%d nodes in both trees): heap in use +%.1f MB (%.0f bytes "
                "per item; mallinfo2 uordblks+hblkhd, SQLite's page cache of at most 2 MB "
                "included), resident +%.1f MB (VmRSS), measured around ReloadTrees in a fresh "
                "process\n",
                cat.shape.items, values[2].toInt(), heap / 1e6, heap / cat.shape.items, rss / 1e6);
    std::printf("bytes per item %d items: %.0f after start-up, %.0f with every folder read "
                "(target at most 150)\n",
                cat.shape.items, heap / cat.shape.items, whole / cat.shape.items);
    std::fflush(stdout);
}

// Paints of a widget, seen from outside it.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    bool painted = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// From the window's making until its catalogue tree is painted: what a
// person waits for at start-up (the window made, the file opened and keyed,
// the catalogue read, the window shown).
double WindowOnScreenMs(const GeneratedCatalogue& cat) {
    const auto start = Clock::now();
    TForm1 form(cat.path);
    if (!form.FormCreate()) {
        Fail(QStringLiteral("%1: the window did not start").arg(cat.path));
        return 0;
    }
    PaintSpy spy(ControlOf(form)->viewport());
    form.show();
    while (!spy.painted && MsSince(start) < 120000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = MsSince(start);
    if (!spy.painted)
        Fail(QStringLiteral("%1: the catalogue tree was never painted").arg(cat.path));
    return ms;
}

// The window with each catalogue against the window with an empty one,
// runs interleaved; medians.
void MeasureWindows(const GeneratedCatalogue& empty,
                    const std::vector<const GeneratedCatalogue*>& cats) {
    WarmFileCache(empty.path);
    for (const GeneratedCatalogue* cat : cats)
        WarmFileCache(cat->path);
    WindowOnScreenMs(empty); // fonts, icons, the collator: once per process
    std::vector<double> emptyMs;
    std::vector<std::vector<double>> catMs(cats.size());
    for (int run = 0; run < PairRuns; ++run) {
        emptyMs.push_back(WindowOnScreenMs(empty));
        for (size_t i = 0; i < cats.size(); ++i)
            catMs[i].push_back(WindowOnScreenMs(*cats[i]));
    }
    for (size_t i = 0; i < cats.size(); ++i) {
        const int items = cats[i]->shape.items;
        const double target = items >= 1000000 ? 2.5 : 1.5;
        std::printf("window on screen %d items / empty catalogue: %.1f ms / %.1f ms = %.2f "
                    "(target at most %.1f; medians of %d runs)\n",
                    items, Median(catMs[i]), Median(emptyMs), Median(catMs[i]) / Median(emptyMs),
                    target, PairRuns);
    }
    std::fflush(stdout);
}

double TimedMs(const std::function<void()>& work) {
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        const auto start = Clock::now();
        work();
        times.push_back(MsSince(start));
    }
    return Median(times);
}

void ReportQuery(const char* what, int rows, double queryMs, const char* scan, double scanMs) {
    std::printf("%s %d rows: %.4f ms, %s %.2f ms, ratio %.5f (%.1f times faster)\n", what, rows,
                queryMs, scan, scanMs, queryMs / scanMs, scanMs / queryMs);
    std::fflush(stdout);
}

// NextItemId and CountItems against the full scans that give the same answers.
void MeasureIdAndCounts(const GeneratedCatalogue& cat) {
    Database db;
    db.open(cat.path, DatabasePassword());
    qint64 largest = 0;
    int pictures = 0;
    int folders = 0;
    const double maxScanMs = TimedMs([&] {
        Statement ids(db, "SELECT ID FROM PData");
        largest = 0;
        while (ids.step())
            largest = std::max(largest, ids.integer(0));
    });
    const double countScanMs = TimedMs([&] {
        Statement kinds(db, "SELECT Folder FROM PData");
        pictures = folders = 0;
        while (kinds.step())
            ++(kinds.integer(0) == 0 ? pictures : folders);
    });
    qint32 next = 0;
    int counted[2] = {0, 0};
    const double nextMs = TimedMs([&] {
                              for (int i = 0; i < IdCalls; ++i)
                                  next = NextItemId(db);
                          }) /
                          IdCalls;
    const double picturesMs = TimedMs([&] {
                                  for (int i = 0; i < CountCalls; ++i)
                                      counted[0] = CountItems(db, CountKind::Pictures);
                              }) /
                              CountCalls;
    const double foldersMs = TimedMs([&] {
                                 for (int i = 0; i < CountCalls; ++i)
                                     counted[1] = CountItems(db, CountKind::Folders);
                             }) /
                             CountCalls;
    if (next != largest + 1 || counted[0] != pictures || counted[1] != folders)
        Fail(QStringLiteral("NextItemId %1 and CountItems %2/%3 differ from the scans: %4, %5/%6")
                 .arg(next)
                 .arg(counted[0])
                 .arg(counted[1])
                 .arg(largest + 1)
                 .arg(pictures)
                 .arg(folders));
    const int rows = cat.shape.items;
    ReportQuery("NextItemId", rows, nextMs, "full scan for the largest ID", maxScanMs);
    ReportQuery("CountItems(pictures)", rows, picturesMs, "full scan counting kinds", countScanMs);
    ReportQuery("CountItems(folders)", rows, foldersMs, "full scan counting kinds", countScanMs);
}

GeneratedCatalogue Planned(const QTemporaryDir& dir, int items, double share, qsizetype bytes) {
    GeneratedCatalogue cat;
    cat.path = dir.filePath(
        QStringLiteral("show-%1-%2-%3.mdb").arg(items).arg(int(share * 100)).arg(bytes / 1024));
    cat.shape.items = items;
    cat.shape.pictureShare = share;
    cat.shape.pictureBytes = bytes;
    return cat;
}

int RunAll(bool quick, const QString& command) {
    QTemporaryDir dir(QDir::temp().filePath(QStringLiteral("vorlamo-bench-XXXXXX")));
    if (!dir.isValid()) {
        std::printf("FAILED: cannot make a temporary directory in %s\n",
                    qUtf8Printable(QDir::tempPath()));
        return 1;
    }
    const std::vector<int> sizes =
        quick ? std::vector{1000, 10000} : std::vector{1000, 10000, 100000};
    const int largest = sizes.back();
    std::printf("start-up on catalogues of %s items in nested folders (%d%% JPEG pictures of "
                "10 KB, 5%% bookmarked, a few folders locked), made in %s; each file is read "
                "once before timing, so every run finds it in the OS cache; medians of %d runs, "
                "each with a fresh TForm1 (load = OpenDatabase + ReloadTrees of both trees)\n",
                quick ? "1,000 and 10,000" : "1,000, 10,000 and 100,000", int(ScaleShare * 100),
                qUtf8Printable(dir.path()), Runs);
    std::printf("picture size: the same %d-item tree twice, %d%% pictures (the rest folders), "
                "once with 10 KB and once with 200 KB pictures (%d%% pictures of 200 KB "
                "would fill %.0f GB)\n",
                largest, int(PairShare * 100), int(ScaleShare * 100),
                largest * ScaleShare * LargePicture / 1e9);
    std::fflush(stdout);

    bool warmedUp = false;
    for (const int items : sizes) {
        GeneratedCatalogue cat = Planned(dir, items, ScaleShare, SmallPicture);
        if (!Make(cat))
            continue;
        if (!warmedUp) {
            // The first window of the process loads fonts, icons and the collator.
            LoadOnce(cat, false);
            warmedUp = true;
        }
        MeasureStartup({&cat}, Runs);
        if (items == largest) {
            MeasureTreeMemory(cat);
            MeasureIdAndCounts(cat);
        }
        QFile::remove(cat.path);
    }

    {
        // The window: an empty catalogue against 100,000 and 1,000,000 items
        // (10,000 and 100,000 folders in three levels) of 1 KB pictures.
        GeneratedCatalogue empty = Planned(dir, 0, ScaleShare, WindowPicture);
        std::vector<GeneratedCatalogue> planned;
        for (const int items : quick ? std::vector{10000} : std::vector{100000, 1000000})
            planned.push_back(Planned(dir, items, ScaleShare, WindowPicture));
        std::vector<const GeneratedCatalogue*> made;
        if (Make(empty)) {
            for (GeneratedCatalogue& cat : planned)
                if (Make(cat))
                    made.push_back(&cat);
            MeasureWindows(empty, made);
            for (const GeneratedCatalogue* cat : made)
                if (cat->shape.items >= 1000000)
                    MeasureTreeMemory(*cat);
        }
        for (const GeneratedCatalogue& cat : planned)
            QFile::remove(cat.path);
        QFile::remove(empty.path);
    }

    GeneratedCatalogue small = Planned(dir, largest, PairShare, SmallPicture);
    GeneratedCatalogue large = Planned(dir, largest, PairShare, LargePicture);
    if (Make(small) && Make(large)) {
        const std::vector<StartupFigures> f = MeasureStartup({&small, &large}, PairRuns);
        std::printf("picture bytes %d items: load with 200 KB pictures / load with 10 KB "
                    "pictures = %.3f, target at most 1.2 (CPU time %.3f, ReloadTrees alone %.3f; "
                    "medians of %d runs; files %.0f MB and %.0f MB)\n",
                    largest, f[1].loadMs / f[0].loadMs, f[1].loadCpuMs / f[0].loadCpuMs,
                    f[1].treesMs / f[0].treesMs, PairRuns, QFileInfo(small.path).size() / 1e6,
                    QFileInfo(large.path).size() / 1e6);
    }
    std::printf("command: %s%s\n", qUtf8Printable(command), failed ? " (FAILED checks above)" : "");
    return failed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    try {
        if (args.size() == 3 && args[1] == QLatin1String("--tree-memory"))
            return TreeMemoryChild(args[2]);
        if (args.size() > 2 || (args.size() == 2 && args[1] != QLatin1String("--quick"))) {
            std::fprintf(stderr, "usage: bench_startup [--quick]\n");
            return 2;
        }
        return RunAll(args.size() == 2, args.join(u' '));
    } catch (const std::exception& e) {
        std::printf("FAILED: %s\n", e.what());
        return 1;
    }
}
