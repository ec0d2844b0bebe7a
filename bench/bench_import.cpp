// Importing a directory tree through the main window's command, against
// copying the same tree with "cp -r" and "sync" on the same file system, in
// the same run; 10,000 small files against 1,000; and the memory an import
// takes against its largest file.
//
//   build/bench/bench_import [WORK_DIRECTORY]
//
// The work directory (default: the system's temporary directory) holds the
// trees, the copy and the catalogues; all of it is removed at the end.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <sqlite3.h>

#include "picture/JpegCodec.h"
#include "store/Database.h"
#include "store/GroupedCommit.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "support/BenchTimer.h"
#include "support/ResidentSet.h"
#include "support/Window.h"
#include "support/WorkLoop.h"
#include "ui/AviUnit.h"
#include "ui/mainUnit.h"
#include "ui/Prompts.h"

namespace {

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "bench_import: %s\n", qPrintable(what));
    std::exit(1);
}

// A picture with the statistics of a photo's fine detail (a gradient under
// noise), so that it compresses about as a photo does.
QByteArray NoisyJpeg(int width, int height, quint32 seed, int quality) {
    QImage image(width, height, QImage::Format_RGB888);
    quint32 state = seed * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            const int noise = int(state >> 27) - 16;
            line[3 * x] = uchar(qBound(0, x * 255 / width + noise, 255));
            line[3 * x + 1] = uchar(qBound(0, y * 255 / height + noise, 255));
            line[3 * x + 2] = uchar(qBound(0, 128 + noise * 3, 255));
        }
    }
    return EncodeJpeg(image, quality);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        Fail(QStringLiteral("cannot write %1").arg(path));
}

// count files (a multiple of 100, at least 1,000), nested three levels deep:
// 10 files in the root, 9 in each of its 10 albums, the rest spread over the
// 10 days of each album; the given pictures are written in turn.
void WriteTree(const QString& root, int count, const std::vector<QByteArray>& pictures) {
    int written = 0;
    const auto write = [&](const QString& dir, int files) {
        QDir().mkpath(dir);
        for (int i = 0; i < files; ++i, ++written)
            WriteFile(
                QStringLiteral("%1/photo%2.jpg").arg(dir).arg(written, 5, 10, QLatin1Char('0')),
                pictures[size_t(written) % pictures.size()]);
    };
    write(root, 10);
    for (int a = 0; a < 10; ++a) {
        const QString album = QStringLiteral("%1/album%2").arg(root).arg(a);
        write(album, 9);
        for (int d = 0; d < 10; ++d)
            write(QStringLiteral("%1/day%2").arg(album).arg(d), (count - 100) / 100);
    }
}

// The folders an import of such a tree makes, with the receiving one.
constexpr int TreeFolders = 1 + 1 + 10 + 100;

void Sync() {
    if (QProcess::execute(QStringLiteral("sync"), {}) != 0)
        Fail(QStringLiteral("sync failed"));
}

// Resets the peak resident size (VmHWM) to the present one, where Linux allows it.
bool ResetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

// A new catalogue with one folder to receive the import; returns its ID.
qint32 MakeCatalogue(const QString& path) {
    Database db;
    db.create(path, DatabasePassword());
    ItemRow folder;
    folder.id = NextItemId(db);
    folder.fname = QStringLiteral("import");
    folder.folder = ikFolder;
    InsertItemRow(db, folder);
    return folder.id;
}

int Rows(const QString& path) {
    Database db;
    db.open(path, DatabasePassword());
    Statement count(db, "SELECT count(*) FROM PData");
    count.step();
    return int(count.integer(0));
}

struct Imported {
    double ms = 0;
    double cancelNoticedMs = -1;  // from the press of Cancel to the window taking it
    double cancelAnsweredMs = -1; // from the press of Cancel to the command's end
    qint64 peakGrowthKiB = -1;    // VmHWM after the import over VmRSS before it
    qint64 sampledGrowthKiB = -1; // largest VmRSS sampled during the import over VmRSS before
    double stallMs = -1;          // longest time the window's thread did not return to its loop
};

// The directory import as a user runs it: the menu command on the main window,
// the directory dialog answered with tree, every row committed when it returns.
Imported ImportThroughWindow(const QString& catalogue, const QString& tree, int expectedRows,
                             int cancelAfterMs = -1) {
    const qint32 folderId = MakeCatalogue(catalogue);
    Imported result;
    {
        TForm1 form(catalogue);
        if (!form.FormCreate())
            Fail(QStringLiteral("the window did not start"));
        form.show();
        for (int i = 0; i < TopLevelCount(ControlOf(form)); ++i)
            if (TopLevel(ControlOf(form), i)->id() == folderId)
                SetCurrent(ControlOf(form), TopLevel(ControlOf(form), i));
        QCoreApplication::processEvents();
        Prompts::TakeShown();
        Prompts::AnswerNext([tree](QDialog& dialog) {
            static_cast<QFileDialog&>(dialog).setDirectory(tree);
            return int(QDialog::Accepted);
        });
#ifdef __GLIBC__
        // Freed heap memory stays resident: hand it back, so that growth shows.
        malloc_trim(0);
#endif
        const qint64 before = StatusKiB("VmRSS:");
        qint64 sampled = before;
        // Sampled every 20 ms of nodes, so that reading /proc is not the cost
        // measured.
        QElapsedTimer sampleClock;
        sampleClock.start();
        QObject::connect(ControlOf(form)->model(), &QAbstractItemModel::rowsInserted, &form, [&] {
            if (sampleClock.elapsed() < 20)
                return;
            sampleClock.restart();
            sampled = qMax(sampled, StatusKiB("VmRSS:"));
        });
        const bool peakReset = ResetPeak();
        // Cancel pressed at a set moment: the timer's event waits, as a real
        // click would, until the import next lets the window answer.
        QElapsedTimer clock;
        qint64 takenAt = -1;
        if (cancelAfterMs >= 0)
            QTimer::singleShot(cancelAfterMs, Qt::PreciseTimer, &form, [&] {
                takenAt = clock.elapsed();
                if (AviForm)
                    AviForm->Button1->click();
            });
        clock.start();
        result.ms = Milliseconds([&] {
            form.Item("InFolderMenu")->trigger();
            // The import runs on the worker; the command ends with its end.
            result.stallMs = RunUntilWorkEnds(form);
        });
        if (cancelAfterMs >= 0 && takenAt >= 0) {
            result.cancelNoticedMs = double(takenAt - cancelAfterMs);
            result.cancelAnsweredMs = double(clock.elapsed() - cancelAfterMs);
        }
        if (peakReset)
            result.peakGrowthKiB = StatusKiB("VmHWM:") - before;
        result.sampledGrowthKiB = sampled - before;
        for (const Prompts::Shown& shown : Prompts::TakeShown())
            if (!shown.text.isEmpty())
                Fail(QStringLiteral("the import failed: %1").arg(shown.text));
    }
    if (const int rows = Rows(catalogue); expectedRows >= 0 && rows != expectedRows)
        Fail(QStringLiteral("%1 rows imported, %2 expected").arg(rows).arg(expectedRows));
    return result;
}

// The same rows written through the store alone, with no window, to show
// where the time goes and what the other ways of committing would cost:
// each row its own commit (as before grouping), without syncs, and grouped
// commits under the rollback journal (as shipped), under a write-ahead log
// (synchronous NORMAL or FULL; the log is checkpointed into show.mdb at the
// end, as a clean exit would have to), and with incremental blob writes.
enum class StoreMode {
    PerRowCommits,
    NoSync,
    Grouped,
    GroupedWalNormal,
    GroupedWalFull,
    GroupedBlobWrites
};

const char* ModeName(StoreMode mode) {
    switch (mode) {
    case StoreMode::PerRowCommits:
        return "rollback journal, synchronous FULL, one commit per row";
    case StoreMode::NoSync:
        return "rollback journal, synchronous OFF, one commit per row";
    case StoreMode::Grouped:
        return "rollback journal, synchronous FULL, grouped commits (as shipped)";
    case StoreMode::GroupedWalNormal:
        return "WAL, synchronous NORMAL, grouped commits, checkpoint at the end";
    case StoreMode::GroupedWalFull:
        return "WAL, synchronous FULL, grouped commits, checkpoint at the end";
    case StoreMode::GroupedBlobWrites:
        return "rollback journal, synchronous FULL, grouped commits, incremental blob writes";
    }
    return "";
}

// Writes the file's bytes into a row made with a zero blob of its size, 1 MB
// at a time, never holding the whole file.
void InsertByBlobWrites(Database& db, ItemRow row, const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("cannot read %1").arg(path));
    Statement insert(db, "INSERT INTO PData (ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic) "
                         "VALUES (?, ?, ?, ?, 0, 0, '', ?, zeroblob(?))");
    insert.bind(1, row.id).bind(2, row.pid).bind(3, row.fname).bind(4, row.ext);
    insert.bind(5, row.note).bind(6, file.size());
    insert.run();
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db.handle(), "main", "PData", "Pic", row.id, 1, &blob) != SQLITE_OK)
        Fail(QStringLiteral("cannot open the blob of %1").arg(path));
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    int offset = 0;
    for (;;) {
        const qint64 got = file.read(chunk.data(), chunk.size());
        if (got <= 0)
            break;
        if (sqlite3_blob_write(blob, chunk.constData(), int(got), offset) != SQLITE_OK)
            Fail(QStringLiteral("cannot write the blob of %1").arg(path));
        offset += int(got);
    }
    sqlite3_blob_close(blob);
}

double ImportThroughStore(const QString& catalogue, const QString& tree, StoreMode mode) {
    MakeCatalogue(catalogue);
    Database db;
    db.open(catalogue, DatabasePassword());
    if (mode == StoreMode::NoSync)
        Execute(db, "PRAGMA synchronous = OFF");
    if (mode == StoreMode::GroupedWalNormal || mode == StoreMode::GroupedWalFull) {
        Execute(db, "PRAGMA journal_mode = WAL");
        Execute(db, mode == StoreMode::GroupedWalNormal ? "PRAGMA synchronous = NORMAL"
                                                        : "PRAGMA synchronous = FULL");
    }
    const bool grouped = mode != StoreMode::PerRowCommits && mode != StoreMode::NoSync;
    // The folders first, then the files: the same rows.
    QStringList dirs{tree};
    QStringList files;
    QDirIterator it(tree, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString next = it.next();
        (it.fileInfo().isDir() ? dirs : files) << next;
    }
    return Milliseconds([&] {
        GroupedCommit group(db);
        const auto written = [&](qint64 bytes) {
            group.wrote(bytes);
            if (group.isDue())
                group.commit();
        };
        for (const QString& path : dirs) {
            if (grouped)
                group.begin();
            ItemRow row;
            row.id = NextItemId(db);
            row.pid = 1;
            row.fname = QFileInfo(path).fileName();
            row.folder = ikFolder;
            row.note = row.fname;
            InsertItemRow(db, row);
            written(0);
        }
        for (const QString& path : files) {
            if (grouped)
                group.begin();
            ItemRow row;
            row.id = NextItemId(db);
            row.pid = 1;
            row.fname = QFileInfo(path).completeBaseName();
            row.ext = QStringLiteral(".jpg");
            row.note = QFileInfo(path).fileName();
            if (mode == StoreMode::GroupedBlobWrites) {
                InsertByBlobWrites(db, row, path);
                written(QFileInfo(path).size());
                continue;
            }
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                Fail(QStringLiteral("cannot read %1").arg(path));
            row.pic = file.readAll();
            InsertItemRow(db, row);
            written(row.pic.size());
        }
        group.commit();
        if (mode == StoreMode::GroupedWalNormal || mode == StoreMode::GroupedWalFull)
            Execute(db, "PRAGMA wal_checkpoint(TRUNCATE)");
    });
}

double CopyAndSync(const QString& tree, const QString& copy) {
    const double ms = Milliseconds([&] {
        const int rc = QProcess::execute(
            QStringLiteral("sh"),
            {QStringLiteral("-c"), QStringLiteral("cp -r \"$0\" \"$1\" && sync"), tree, copy});
        if (rc != 0)
            Fail(QStringLiteral("cp -r failed"));
    });
    QDir(copy).removeRecursively();
    Sync();
    return ms;
}

qint64 TreeBytes(const QString& root, qint64* largest) {
    qint64 total = 0;
    *largest = 0;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
        *largest = qMax(*largest, it.fileInfo().size());
    }
    return total;
}

double MiB(qint64 kib) {
    return double(kib) / 1024;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Prompts::SetUnattended(true);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/bench_import-XXXXXX"));
    if (!work.isValid())
        Fail(QStringLiteral("cannot make a work directory in %1").arg(base));
    const auto path = [&](const char* name) { return work.filePath(QLatin1String(name)); };

    // 1,000 photo-sized JPEG files, about 200 MB, nested three levels deep.
    std::vector<QByteArray> photos;
    for (quint32 seed = 1; seed <= 6; ++seed)
        photos.push_back(NoisyJpeg(740 + int(seed) * 8, 560, seed, 92));
    WriteTree(path("photos"), 1000, photos);
    qint64 largest = 0;
    const qint64 total = TreeBytes(path("photos"), &largest);
    std::printf("tree: 1000 JPEG files, %.1f MB, largest %.0f KB, 3 levels, in %s\n",
                double(total) / 1e6, double(largest) / 1e3, qPrintable(work.path()));
    Sync();

    // Rounds alternate, so that load from other work on the machine falls on
    // all measurements alike; the medians are compared.
    constexpr int Rounds = 3;
    const std::vector<StoreMode> modes{StoreMode::Grouped,        StoreMode::PerRowCommits,
                                       StoreMode::NoSync,         StoreMode::GroupedWalNormal,
                                       StoreMode::GroupedWalFull, StoreMode::GroupedBlobWrites};
    std::vector<double> copies, imports, stalls;
    std::vector<std::vector<double>> stores(modes.size());
    Imported photosIn;
    for (int round = 0; round < Rounds; ++round) {
        const auto mdb = [&](const QString& name) {
            return path(qPrintable(name)) + QString::number(round) + QStringLiteral(".mdb");
        };
        copies.push_back(CopyAndSync(path("photos"), path("copy")));
        const Imported imported =
            ImportThroughWindow(mdb("photos"), path("photos"), TreeFolders + 1000);
        imports.push_back(imported.ms);
        stalls.push_back(imported.stallMs);
        photosIn.peakGrowthKiB = qMax(photosIn.peakGrowthKiB, imported.peakGrowthKiB);
        photosIn.sampledGrowthKiB = qMax(photosIn.sampledGrowthKiB, imported.sampledGrowthKiB);
        QFile::remove(mdb("photos"));
        for (size_t m = 0; m < modes.size(); ++m) {
            const QString name = mdb(QStringLiteral("store%1").arg(m));
            stores[m].push_back(ImportThroughStore(name, path("photos"), modes[m]));
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                QFile::remove(name + QLatin1String(suffix));
        }
    }
    const double copyMs = Median(copies);
    const double importMs = Median(imports);
    std::printf("cp -r + sync: %.0f ms (median of %d)\n", copyMs, Rounds);
    std::printf("directory import through the window: %.0f ms (median of %d)\n", importMs, Rounds);
    std::printf("import / copy: %.2f (target at most 4)\n", importMs / copyMs);
    std::printf("longest stall of the user-interface thread: %.0f ms (worst of %d imports; target "
                "at most 50)\n",
                *std::max_element(stalls.begin(), stalls.end()), Rounds);
    std::printf("the same rows through the store alone, against cp -r + sync (medians):\n");
    for (size_t m = 0; m < modes.size(); ++m)
        std::printf("  %-80s %6.0f ms  %5.2f x\n", ModeName(modes[m]), Median(stores[m]),
                    Median(stores[m]) / copyMs);
    std::printf("  window, dialog, tree and event pump: %.0f ms\n", importMs - Median(stores[0]));

    // Cancel pressed at several moments of the import: how long until the
    // window takes the press, and until the command has ended (the last
    // group committed, the tree sorted, the dialog closed).
    std::vector<double> noticed, answered;
    for (const int at : {200, 400, 600, 800, 1000}) {
        const Imported cancelled = ImportThroughWindow(path("cancel.mdb"), path("photos"), -1, at);
        noticed.push_back(cancelled.cancelNoticedMs);
        answered.push_back(cancelled.cancelAnsweredMs);
        QFile::remove(path("cancel.mdb"));
    }
    std::printf("Cancel taken by the window: median %.0f ms, worst %.0f ms after the press "
                "(target at most 50)\n",
                Median(noticed), *std::max_element(noticed.begin(), noticed.end()));
    std::printf("Cancel to the end of the command (last group committed, dialog closed): median "
                "%.0f ms, worst %.0f ms (target at most 250)\n",
                Median(answered), *std::max_element(answered.begin(), answered.end()));
    std::printf("peak memory growth during the 200 MB import: %.2f MB (VmHWM), %.2f MB sampled "
                "during it; largest file %.2f MB\n",
                MiB(photosIn.peakGrowthKiB), MiB(photosIn.sampledGrowthKiB),
                double(largest) / (1024 * 1024));
    QDir(path("photos")).removeRecursively();

    // One large file: the import's memory against the file it reads. The
    // bytes need not be a picture: they are stored as they are.
    const QString one = path("one");
    QDir().mkpath(one);
    const qint64 bigSize = 24 * 1024 * 1024;
    {
        QByteArray big(bigSize, Qt::Uninitialized);
        for (qsizetype i = 0; i + 4 <= big.size(); i += 4) {
            const quint32 word = quint32(i) * 2654435761u;
            std::memcpy(big.data() + i, &word, 4);
        }
        WriteFile(one + QStringLiteral("/big.jpg"), big);
    }
    const Imported bigIn = ImportThroughWindow(path("one.mdb"), one, 1 + 1 + 1);
    std::printf("peak memory growth importing one %.0f MB file: %.1f MB, %.2f x the file\n",
                double(bigSize) / (1024 * 1024), MiB(bigIn.peakGrowthKiB),
                double(bigIn.peakGrowthKiB) * 1024 / double(bigSize));
    QDir(one).removeRecursively();
    QFile::remove(path("one.mdb"));

    // Small files: 1,000 against 10,000, about 2 KB each.
    std::vector<QByteArray> small;
    for (quint32 seed = 1; seed <= 6; ++seed)
        small.push_back(NoisyJpeg(64, 48, seed, 85));
    WriteTree(path("small1k"), 1000, small);
    WriteTree(path("small10k"), 10000, small);
    std::printf("small files: %lld bytes each on average\n",
                static_cast<long long>(TreeBytes(path("small1k"), &largest) / 1000));
    Sync();
    const Imported small1k =
        ImportThroughWindow(path("s1k.mdb"), path("small1k"), TreeFolders + 1000);
    const Imported small10k =
        ImportThroughWindow(path("s10k.mdb"), path("small10k"), TreeFolders + 10000);
    std::printf("1,000 small files: %.0f ms; 10,000: %.0f ms; ratio %.2f (target at most 10)\n",
                small1k.ms, small10k.ms, small10k.ms / small1k.ms);
    std::printf("peak memory growth: 1,000 small files %.2f MB, 10,000 small files %.2f MB\n",
                MiB(small1k.peakGrowthKiB), MiB(small10k.peakGrowthKiB));

    std::printf("command: build/bench/bench_import %s\n", argc > 1 ? argv[1] : "");
    return 0;
}
