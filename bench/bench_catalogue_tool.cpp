// vorlamo-catalogue against what the system does with the same bytes:
// backup against cp + sync of the catalogue file (idle, and while a second
// process imports into it), check against reading every page once through the
// store, export against cp -r + sync of the exported pictures. Every figure
// is a ratio to a reference measured in this run. Then check and export of a
// tree 20,000 folders deep against the same folders side by side: the depth
// of a tree must not change the cost.
//
//   build/bench/bench_catalogue_tool [MB]   (catalogue size, 200 by default; 1024 for 1 GB)
//
// VORLAMO_CATALOGUE_TOOL=PATH measures another build of the tool, such as the
// one before a change, against the same references.

#include "store/CatalogueKey.h"
#include "store/CatalogueLocation.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/PictureBytes.h"
#include "store/Statement.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/SizedMain.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>

namespace {

constexpr int Runs = 3;
// 1,000 pictures in 200 MB, as a photo import of a few years would hold them.
constexpr qsizetype PictureBytes = 200 * 1024;

void Shell(const QString& script, const QStringList& args) {
    if (QProcess::execute(QStringLiteral("sh"), QStringList{QStringLiteral("-c"), script} + args) !=
        0)
        throw std::runtime_error(("failed: " + script).toStdString());
}

void Tool(const QStringList& args) {
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.start(qEnvironmentVariable("VORLAMO_CATALOGUE_TOOL", QStringLiteral(CATALOGUE_TOOL)),
               args);
    tool.waitForFinished(-1);
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        throw std::runtime_error(("vorlamo-catalogue " + args.join(' ')).toStdString());
}

// Every picture's pages read once through the store's page check: what any
// reader of the whole catalogue pays.
void ReadEveryPage(const QString& path) {
    Database db;
    db.open(path, CatalogueKey::Build());
    QFile sink(QStringLiteral("/dev/null"));
    sink.open(QIODevice::WriteOnly);
    Statement select(db, "SELECT ID FROM PData WHERE Folder = 0");
    while (select.step())
        CopyPictureBytes(db, qint32(select.integer(0)), sink);
}

void Report(const char* what, double ms, const char* reference, double referenceMs,
            const char* aim) {
    std::printf("%-34s %8.1f ms\n", what, ms);
    std::printf("%-34s %8.1f ms\n", reference, referenceMs);
    std::printf("  ratio:                           %8.2f   (aim: at most %s)\n", ms / referenceMs,
                aim);
    std::fflush(stdout);
}

// count folders, each inside the one before (deep) or all at the top level.
void MakeFolders(const QString& path, int count, bool deep) {
    CreateEmptyCatalogue(path);
    Database db;
    db.open(path, CatalogueKey::Build());
    Execute(db, "BEGIN");
    for (qint32 id = 1; id <= count; ++id) {
        ItemRow row;
        row.id = id;
        row.pid = deep ? id - 1 : 0;
        row.fname = QStringLiteral("d");
        row.folder = ikFolder;
        InsertItemRow(db, row);
    }
    Execute(db, "COMMIT");
}

void DeepTree(const QString& dir) {
    constexpr int Folders = 20000;
    const QString deep = dir + QStringLiteral("/deep.mdb");
    const QString flat = dir + QStringLiteral("/flat.mdb");
    MakeFolders(deep, Folders, true);
    MakeFolders(flat, Folders, false);
    std::vector<double> deepChecks, flatChecks, deepExports, flatExports;
    for (int i = 0; i < Runs; ++i) {
        deepChecks.push_back(Milliseconds([&] { Tool({"check", deep}); }));
        flatChecks.push_back(Milliseconds([&] { Tool({"check", flat}); }));
    }
    Report("check, 20,000 deep:", Median(deepChecks),
           "check, 20,000 side by side:", Median(flatChecks), "1.5");
    const QString out = dir + QStringLiteral("/out");
    for (int i = 0; i < Runs; ++i) {
        deepExports.push_back(Milliseconds([&] { Tool({"export", deep, out}); }));
        Shell(QStringLiteral("rm -rf \"$0\""), {out});
        flatExports.push_back(Milliseconds([&] { Tool({"export", flat, out}); }));
        Shell(QStringLiteral("rm -rf \"$0\""), {out});
    }
    Report("export, 20,000 deep:", Median(deepExports),
           "export, 20,000 side by side:", Median(flatExports), "2");
}

int Run(qint64 megabytes) {
    QTemporaryDir dir(QStringLiteral("/var/tmp/vorlamo-bench-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    if (QStorageInfo(dir.path()).bytesAvailable() < megabytes * 1024 * 1024 * 4) {
        std::printf("not enough free space for a %lld MB catalogue and three copies\n",
                    static_cast<long long>(megabytes));
        return 1;
    }
    MakeCatalogueOfSize(path, megabytes, PictureBytes);
    std::printf("catalogue file: %.0f MB\n", double(QFileInfo(path).size()) / 1048576.0);
    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    const QString backup = dir.filePath(QStringLiteral("backup.mdb"));

    // Backup, idle; the reference runs between the backups on the same warm cache.
    std::vector<double> cps, backups;
    for (int i = 0; i < Runs; ++i) {
        cps.push_back(Milliseconds([&] {
            Shell(QStringLiteral("cp \"$0\" \"$1\" && sync"), {path, copy});
        }));
        QFile::remove(copy);
        backups.push_back(Milliseconds([&] { Tool({"backup", path, backup}); }));
        QFile::remove(backup);
    }
    const double cp = Median(cps);
    Report("backup (idle):", Median(backups), "cp + sync:", cp, "1.5");

    // Backup while a second process imports into the catalogue.
    if (QFileInfo::exists(QStringLiteral(CATALOGUE_HELPER))) {
        QProcess importer;
        importer.start(QStringLiteral(CATALOGUE_HELPER),
                       {QStringLiteral("fill"), path, QStringLiteral("100000")});
        importer.waitForReadyRead(20000);
        const double busy = Milliseconds([&] { Tool({"backup", path, backup}); });
        importer.kill();
        importer.waitForFinished();
        QFile::remove(backup);
        Report("backup (while importing):", busy, "cp + sync (idle):", cp, "3");
    }

    // Check against one read of every picture page.
    const double read = MedianMs(Runs, [&] { ReadEveryPage(path); });
    const double check = MedianMs(Runs, [&] { Tool({"check", path}); });
    Report("check:", check, "reading every page once:", read, "1.5");

    // Export against cp -r + sync of the exported files.
    std::vector<double> exports, trees;
    const QString out = dir.filePath(QStringLiteral("out"));
    const QString tree = dir.filePath(QStringLiteral("tree"));
    for (int i = 0; i < Runs; ++i) {
        exports.push_back(Milliseconds([&] { Tool({"export", path, out}); }));
        trees.push_back(Milliseconds([&] {
            Shell(QStringLiteral("cp -r \"$0\" \"$1\" && sync"), {out, tree});
        }));
        QDir(out).removeRecursively();
        QDir(tree).removeRecursively();
    }
    Report("export:", Median(exports), "cp -r + sync of its files:", Median(trees), "2");

    DeepTree(dir.path());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    return SizedBenchmarkMain(argc, argv, 200, Run);
}
