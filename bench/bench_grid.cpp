// A folder's grid of thumbnails, measured in one run against references taken
// in the same run: the first screen of tiles of a folder of 1,000 pictures
// whose thumbnails are kept, the frame times while the grid scrolls, making
// one thumbnail against a full decode of its picture (alone, progressive, and
// as the window's worker makes a folder's from the catalogue), importing 1,000
// JPEGs with thumbnails (made after the import, beside the window) against the
// same import without them, and the memory of the grid over a folder of 10,000
// pictures.
//
//   build/bench/bench_grid [WORK_DIRECTORY]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>

#include "catalogue/CatalogueItems.h"
#include "catalogue/ImportEngine.h"
#include "catalogue/ThumbnailSource.h"
#include "picture/JpegCodec.h"
#include "picture/Thumbnail.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/ThumbnailRows.h"
#include "store/Transaction.h"
#include "support/BareJpegDecode.h"
#include "support/BenchTimer.h"
#include "support/PhotoLike.h"
#include "support/ResidentSet.h"
#include "support/Window.h"
#include "support/WindowMain.h"
#include "tests/support/LibjpegWriter.h"
#include "ui/Catalogue.h"
#include "ui/FolderGrid.h"
#include "ui/FolderGridModel.h"
#include "ui/mainUnit.h"

namespace {

constexpr int FolderPictures = 1000;
constexpr int LargeFolderPictures = 10000;
constexpr int ImportFiles = 1000;
constexpr int Rounds = 7;
constexpr int SourcePhotos = 24;
constexpr int ScrollFrames = 120;

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "bench_grid: %s\n", qPrintable(what));
    std::exit(1);
}

void Insert(Database& db, qint32 id, qint32 pid, const QString& name, const QByteArray& pic,
            TItemKind kind = ikPicture) {
    ItemRow row;
    row.id = id;
    row.pid = pid;
    row.fname = name;
    row.ext = kind == ikPicture ? QStringLiteral(".jpg") : QString();
    row.pic = kind == ikPicture ? pic : QByteArray();
    row.folder = kind;
    InsertItemRow(db, row);
}

// A folder of count pictures, their thumbnails kept unless thumbnail is
// empty; returns the next free ID.
qint32 AddFolder(Database& db, qint32 id, const QString& name, int count, const QByteArray& picture,
                 const QByteArray& thumbnail) {
    Transaction transaction(db);
    const qint32 folder = id++;
    Insert(db, folder, 0, name, {}, ikFolder);
    for (int i = 0; i < count; ++i, ++id) {
        Insert(db, id, folder, QStringLiteral("照片 %1").arg(i, 5, 10, QLatin1Char('0')), picture);
        if (!thumbnail.isEmpty() && !KeepThumbnailFile(db, id, picture.size(), thumbnail))
            Fail(QStringLiteral("a thumbnail was not kept"));
    }
    transaction.commit();
    return id;
}

// Every tile on screen drawn with its thumbnail.
bool ScreenShown(FolderGrid& grid) {
    const QRect area = grid.viewport()->rect();
    FolderGridModel& model = grid.gridModel();
    bool any = false;
    for (int row = 0; row < model.rowCount(); ++row) {
        const QRect tile = grid.visualRect(model.index(row));
        if (tile.top() > area.bottom())
            break;
        if (!tile.intersects(area))
            continue;
        any = true;
        if (model.index(row).data(FolderGridModel::StateRole).toInt() != FolderGridModel::Shown)
            return false;
    }
    return any;
}

// From the click on the folder's node until every tile on screen is painted
// with its thumbnail.
double FirstScreen(TForm1& form, FolderGrid& grid, qint32 folder) {
    const Node node = FindNode(ControlOf(form), form.findChild<Catalogue*>()->items().text(folder));
    return Milliseconds([&] {
        SetCurrent(ControlOf(form), node);
        QCoreApplication::processEvents();
        while (!ScreenShown(grid))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        grid.repaint();
    });
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

struct ImportTimes {
    double import = 0;     // until the import has brought every file
    double thumbnails = 0; // until the thumbnails made after it are kept too
};

// Imports the files into a new catalogue as the window's import does; with
// thumbnails, the window's thumbnail worker then makes those of the new
// pictures, as it does after every import.
ImportTimes TimeImport(const QString& catalogue, const QStringList& files, bool thumbnails) {
    QFile::remove(catalogue);
    Database db;
    db.create(catalogue, DatabasePassword());
    ImportEngine engine(db);
    QList<qint32> ids;
    QObject::connect(&engine, &ImportEngine::itemAdded,
                     [&ids](const ImportedItem& item) { ids << item.id; });
    ImportTimes times;
    ThumbnailSource source(db);
    times.thumbnails = Milliseconds([&] {
        times.import = Milliseconds([&] { engine.addFiles(0, files); });
        if (thumbnails) {
            source.prepare(ids);
            while (!source.prepared())
                QThread::msleep(2);
        }
    });
    if (engine.failure() || ids.size() != files.size())
        Fail(QStringLiteral("the import did not bring every file"));
    if (thumbnails && source.madeFromPictures() != files.size())
        Fail(QStringLiteral("not every thumbnail was made"));
    return times;
}

// Per thumbnail, the window's thumbnail worker making those of photos pictures
// stored in a catalogue: read from the file, made and kept.
double TimeSourceThumbnail(const QString& catalogue, const QByteArray& photo, int photos) {
    QFile::remove(catalogue);
    Database db;
    db.create(catalogue, DatabasePassword());
    QList<qint32> ids;
    {
        Transaction transaction(db);
        for (qint32 id = 1; id <= photos; ++id) {
            Insert(db, id, 0, QStringLiteral("照片 %1").arg(id), photo);
            ids << id;
        }
        transaction.commit();
    }
    ThumbnailSource source(db);
    const double ms = Milliseconds([&] {
        source.prepare(ids);
        while (!source.prepared())
            QThread::msleep(1);
    });
    if (source.madeFromPictures() != photos)
        Fail(QStringLiteral("not every thumbnail was made"));
    return ms / photos;
}

int Run(const QString& work) {
    QTemporaryDir dir(work + QStringLiteral("/bench_grid-XXXXXX"));
    if (!dir.isValid())
        Fail(QStringLiteral("no work directory under %1").arg(work));

    // One thumbnail against a full decode of a 12-megapixel photo.
    const QByteArray photo = EncodeJpeg(PhotoLike(4000, 3000), 90);
    std::vector<double> made, decoded;
    for (int round = 0; round < Rounds; ++round) {
        made.push_back(Milliseconds([&] { MakeThumbnail(photo, QStringLiteral(".jpg")); }));
        decoded.push_back(Milliseconds([&] { BareJpegDecode(photo); }));
    }
    const double thumbnailMs = Median(made);
    const double decodeMs = Median(decoded);
    // The same photo written progressive, as many programs save for the web.
    const QByteArray progressive = ProgressiveJpeg(PhotoLike(4000, 3000), 90);
    std::vector<double> madeProgressive, decodedProgressive;
    for (int round = 0; round < Rounds; ++round) {
        madeProgressive.push_back(
            Milliseconds([&] { MakeThumbnail(progressive, QStringLiteral(".jpg")); }));
        decodedProgressive.push_back(Milliseconds([&] { BareJpegDecode(progressive); }));
    }
    const double progressiveMs = Median(madeProgressive);
    const double progressiveDecodeMs = Median(decodedProgressive);
    std::vector<double> fromSource;
    for (int round = 0; round < 3; ++round)
        fromSource.push_back(
            TimeSourceThumbnail(dir.filePath(QStringLiteral("photos.mdb")), photo, SourcePhotos));
    const double sourceMs = Median(fromSource);

    // Import with and without thumbnails, alternating so that the machine's
    // other load falls on both alike.
    const QByteArray importPicture = EncodeJpeg(PhotoLike(1600, 1200, 5), 90);
    QDir(dir.path()).mkdir(QStringLiteral("files"));
    QStringList files;
    for (int i = 0; i < ImportFiles; ++i) {
        files << dir.filePath(QStringLiteral("files/%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        WriteFile(files.last(), importPicture);
    }
    std::vector<double> with, withAll, without;
    for (int round = 0; round < 3; ++round) {
        const QString catalogue = dir.filePath(QStringLiteral("import.mdb"));
        const auto timeWith = [&] {
            const ImportTimes times = TimeImport(catalogue, files, true);
            with.push_back(times.import);
            withAll.push_back(times.thumbnails);
        };
        if (round % 2 == 1)
            timeWith();
        without.push_back(TimeImport(catalogue, files, false).import);
        if (round % 2 == 0)
            timeWith();
    }
    const double importWith = Median(with);
    const double importWithAll = Median(withAll);
    const double importWithout = Median(without);

    // The grid: two folders of 1,000 (one shown while the other is timed) and
    // one of 10,000, every thumbnail kept.
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const QByteArray picture = EncodeJpeg(PhotoLike(1024, 768, 9), 85);
    const QByteArray thumbnail = EncodeThumbnail(MakeThumbnail(picture, QStringLiteral(".jpg")));
    qint32 folders[4] = {};
    {
        Database db;
        db.create(path, DatabasePassword());
        qint32 id = 1;
        folders[0] = id;
        id = AddFolder(db, id, QStringLiteral("甲"), FolderPictures, picture, thumbnail);
        folders[1] = id;
        id = AddFolder(db, id, QStringLiteral("乙"), FolderPictures, picture, thumbnail);
        folders[2] = id;
        id = AddFolder(db, id, QStringLiteral("丙"), LargeFolderPictures, picture, thumbnail);
        folders[3] = id;
        AddFolder(db, id, QStringLiteral("丁"), FolderPictures, picture, QByteArray());
    }
    TForm1 form(path);
    if (!form.FormCreate())
        Fail(QStringLiteral("the main window did not start"));
    form.resize(1024, 768);
    form.show();
    QCoreApplication::processEvents();
    auto* grid = form.findChild<FolderGrid*>();
    FirstScreen(form, *grid, folders[1]);

    std::vector<double> firstScreen;
    for (int round = 0; round < Rounds; ++round)
        firstScreen.push_back(FirstScreen(form, *grid, folders[round % 2]));
    const int tilesOnScreen = [&] {
        int n = 0;
        for (int row = 0; row < grid->gridModel().rowCount(); ++row)
            if (grid->visualRect(grid->gridModel().index(row)).intersects(grid->viewport()->rect()))
                ++n;
        return n;
    }();

    // Scrolling: a quarter screen a frame, each frame painted at once, the
    // thumbnails that come meanwhile drawn as they come.
    const auto scroll = [&] {
        QScrollBar* bar = grid->verticalScrollBar();
        const int step = std::max(1, grid->viewport()->height() / 4);
        std::vector<double> frames;
        for (int frame = 0; frame < ScrollFrames && bar->value() < bar->maximum(); ++frame)
            frames.push_back(Milliseconds([&] {
                bar->setValue(bar->value() + step);
                grid->viewport()->repaint();
                QCoreApplication::processEvents();
            }));
        std::sort(frames.begin(), frames.end());
        return std::tuple(frames.size(), frames[frames.size() / 2],
                          frames[frames.size() * 95 / 100]);
    };
    const auto [frameCount, frameMedian, frameP95] = scroll();
    // The same over a folder whose thumbnails are being made meanwhile.
    FirstScreen(form, *grid, folders[3]);
    const auto [makingCount, makingMedian, makingP95] = scroll();

    // Memory: the 10,000-picture folder shown and scrolled from end to end.
    FirstScreen(form, *grid, folders[0]);
    const qint64 before = ResidentKiB();
    FirstScreen(form, *grid, folders[2]);
    QScrollBar* bar = grid->verticalScrollBar();
    while (bar->value() < bar->maximum()) {
        bar->setValue(bar->value() + grid->viewport()->height());
        grid->viewport()->repaint();
        QCoreApplication::processEvents();
    }
    while (!ScreenShown(*grid))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 after = ResidentKiB();
    const int cached = grid->gridModel().cachedTiles();
    const int cacheBound = grid->gridModel().cacheTiles();

    std::printf("thumbnail of a 4000 x 3000 JPEG: %.1f ms; full decode %.1f ms\n", thumbnailMs,
                decodeMs);
    std::printf("thumbnail / decode: %.3f (target <= 0.15)\n", thumbnailMs / decodeMs);
    std::printf("the same photo progressive: thumbnail %.1f ms, full decode %.1f ms; "
                "thumbnail / decode: %.3f\n",
                progressiveMs, progressiveDecodeMs, progressiveMs / progressiveDecodeMs);
    std::printf("thumbnails of %d such photos by the window's worker, read from the catalogue "
                "and kept, %d at once: %.1f ms each; per thumbnail / decode: %.3f\n",
                SourcePhotos, ThumbnailSource::MadeAtOnce(), sourceMs, sourceMs / decodeMs);
    std::printf("import of %d 1600 x 1200 JPEGs (%lld bytes each): %.0f ms without thumbnails; "
                "with them %.0f ms until the import ends, %.0f ms until its thumbnails are "
                "kept too\n",
                ImportFiles, static_cast<long long>(importPicture.size()), importWithout,
                importWith, importWithAll);
    std::printf("import with / without thumbnails: %.3f (target <= 1.1)\n",
                importWith / importWithout);
    std::printf("import and its thumbnails / import without: %.3f\n",
                importWithAll / importWithout);
    std::printf("first screen of tiles (%d tiles, folder of %d, thumbnails kept): median %.1f ms "
                "(target <= 100 ms)\n",
                tilesOnScreen, FolderPictures, Median(firstScreen));
    std::printf("scrolling, %zu frames of a quarter screen: median %.1f ms, 95th percentile "
                "%.1f ms (60 fps is 16.7 ms); frames / 60 fps budget: %.2f\n",
                frameCount, frameMedian, frameP95, frameP95 / (1000.0 / 60));
    std::printf("the same, %zu frames, while the folder's thumbnails are being made: median "
                "%.1f ms, 95th percentile %.1f ms; frames / 60 fps budget: %.2f\n",
                makingCount, makingMedian, makingP95, makingP95 / (1000.0 / 60));
    std::printf("grid over %d pictures, scrolled end to end: resident %+lld KiB against the "
                "grid of %d; %d pixmaps kept (bound %d)\n",
                LargeFolderPictures, static_cast<long long>(after - before), FolderPictures, cached,
                cacheBound);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return WindowBenchmarkMain(argc, argv, "bench_grid", [&] {
        return Run(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath());
    });
}
