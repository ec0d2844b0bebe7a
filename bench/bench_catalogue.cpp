// The catalogue in memory (catalogue/, no window) on a generated catalogue of
// 100,000 items (10,000 folders, three levels), and of 1,000,000 with --million:
//  - loading (the top level and the bookmarks; folders are read when first
//    needed) against the bare query of every row's tree columns, and then
//    reading every folder;
//  - the bytes each item holds after loading and with every folder read
//    (the records' own count, and the process's resident growth), target at
//    most 150;
//  - opening a folder of 10,000 pictures through the tree model (ordering
//    its children by collation keys, the first screen of rows), target 50 ms;
//  - the search against a bare loop over the same names, target at most 0.6.
//
//   build/bench/bench_catalogue [--million]
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/NameSearch.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/ResidentSet.h"

#include <cstdio>
#include <malloc.h>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int Runs = 5;
constexpr int BigFolder = 10000;
const QString SearchText = QStringLiteral("DSC0");

double BareQueryMs(Database& db) {
    return Milliseconds([&] {
        Statement select(db, "SELECT ID, PID, FName, Folder, BMark, Pass FROM PData ORDER BY PID");
        int rows = 0;
        while (select.step())
            rows += select.text(2).size() > 0;
        if (rows < 0)
            std::printf("?");
    });
}

// The bare search: the names gathered beforehand, one pass folding A-Z in a
// copy of each picture's name and testing for the key.
int BareSearch(const std::vector<QString>& names, const QString& key) {
    int found = 0;
    for (const QString& name : names) {
        QString folded = name;
        for (QChar& c : folded)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        found += folded.contains(key);
    }
    return found;
}

// Adds a folder of BigFolder pictures, as an import of a large directory leaves it.
qint32 AddBigFolder(Database& db) {
    const qint32 folder = NextItemId(db);
    Transaction transaction(db);
    ItemRow row;
    row.id = folder;
    row.fname = QStringLiteral("Big import");
    row.folder = ikFolder;
    InsertItemRow(db, row);
    for (int i = 0; i < BigFolder; ++i) {
        ItemRow picture;
        picture.id = folder + 1 + i;
        picture.pid = folder;
        picture.fname = QStringLiteral("IMG_%1").arg((i * 7919) % 100000, 5, 10, QLatin1Char('0'));
        picture.ext = QStringLiteral(".jpg");
        picture.pic = "x";
        InsertItemRow(db, picture);
    }
    transaction.commit();
    return folder;
}

void Measure(int count) {
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench_catalogue-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    CatalogueShape shape;
    shape.items = count;
    shape.pictureBytes = 2 * 1024;
    const double makeMs = Milliseconds([&] { MakeCatalogue(path, shape); });
    Database db;
    db.open(path, DatabasePassword());
    const qint32 big = AddBigFolder(db);
    const int total = count + BigFolder + 1;
    std::printf("made %d items (2 KB pictures) and a folder of %d pictures in %.1f s\n", count,
                BigFolder, makeMs / 1000);

    std::vector<double> load, bare, whole;
    for (int run = 0; run < Runs; ++run) {
        bare.push_back(BareQueryMs(db));
        CatalogueItems items(db);
        load.push_back(Milliseconds([&] { items.load(); }));
        // Every folder read, as the first search reads them.
        whole.push_back(Milliseconds([&] {
            items.records().forEachBelow(CatalogueItems::Root,
                                         [](qint32, TItemKind, QStringView) {});
        }));
    }
    std::printf("load %d items (the top level and the bookmarks): %.1f ms, bare query of every "
                "row %.1f ms, ratio %.2f; then reading every folder: %.1f ms\n",
                total, Median(load), Median(bare), Median(load) / Median(bare), Median(whole));

    malloc_trim(0);
    const qint64 before = ResidentKiB();
    auto items = std::make_unique<CatalogueItems>(db);
    items->load();
    malloc_trim(0);
    const qint64 loaded = ResidentKiB();
    const qint64 loadedCount = items->bytesHeld();
    items->records().forEachBelow(CatalogueItems::Root, [](qint32, TItemKind, QStringView) {});
    malloc_trim(0);
    const qint64 after = ResidentKiB();
    std::printf("bytes per item at %d: after load %.0f counted, %.0f resident growth; every folder "
                "read %.0f counted, %.0f resident growth (target at most 150)\n",
                total, double(loadedCount) / total, (loaded - before) * 1024.0 / total,
                double(items->bytesHeld()) / total, (after - before) * 1024.0 / total);

    std::vector<double> open;
    for (int run = 0; run < Runs; ++run) {
        items->load();
        CatalogueTreeModel model(*items);
        open.push_back(Milliseconds([&] {
            const QModelIndex folder = model.indexOf(big);
            const int rows = model.rowCount(folder);
            for (int row = 0; row < std::min(rows, 60); ++row)
                (void)model.index(row, 0, folder).data();
        }));
    }
    std::printf("open a folder of %d pictures: %.1f ms (target at most 50 ms)\n", BigFolder,
                Median(open));

    // Both over every item, in order already (a search after the first).
    std::vector<QString> names;
    items->records().forEachBelow(CatalogueItems::Root,
                                  [&](qint32, TItemKind kind, QStringView text) {
                                      if (kind == ikPicture)
                                          names.push_back(text.toString());
                                  });
    const QString key = FoldAsciiLetters(SearchText);
    int bareFound = 0;
    const double bareSearch = MedianMs(Runs * 4, [&] { bareFound = BareSearch(names, key); });
    const double search = MedianMs(Runs * 4, [&] { items->search(SearchText); });
    if (int(items->listed(ListKind::SearchResults).size()) != bareFound)
        std::printf("FAILED: the search found %zu, the bare loop %d\n",
                    items->listed(ListKind::SearchResults).size(), bareFound);
    std::printf("search over %zu names: %.2f ms, bare loop %.2f ms, ratio %.2f (target at most "
                "0.6)\n",
                names.size(), search, bareSearch, search / bareSearch);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Measure(100000);
    if (app.arguments().contains(QStringLiteral("--million")))
        Measure(1000000);
    return 0;
}
