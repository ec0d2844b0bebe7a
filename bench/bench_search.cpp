// Search and the listed items' show on a generated catalogue of 100,000 items:
//  - the search (Button1Click) for a text that ~1% of the names hold, against
//    a bare loop over the same node texts doing the same A-Z folding and
//    substring test, in the same run;
//  - finding a bookmark's row in the catalogue tree + ShowListedItem for a
//    bookmark of the last picture in absolute order, against showing the
//    same picture from the catalogue tree;
//  - the catalogue's memory per item.
//
//   build/bench/bench_search
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "store/ItemRows.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"
#include "support/Offscreen.h"
#include "support/Window.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/mainUnit.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/SearchCommands.h"

#include <cstdio>
#include <cstdlib>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr int Items = 100000;
constexpr int Rounds = 41;
// Picture names run "DSC01234", "dsc01234", "IMG_01234" ...: about one in 60
// holds "dsc0" in either case.
const QString SearchText = QStringLiteral("DSC0");

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "bench_search: %s\n", what);
    std::exit(1);
}

// The reference: the node texts and kinds gathered beforehand, then one pass
// that folds A-Z in a copy of each picture's name and tests for the key.
int BareSearch(const std::vector<QString>& texts, const std::vector<bool>& pictures,
               const QString& foldedKey) {
    int found = 0;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!pictures[i])
            continue;
        QString folded = texts[i];
        for (QChar& c : folded)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + 32);
        found += folded.contains(foldedKey);
    }
    return found;
}

void Painted(PictureView* picture) {
    picture->repaint();
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    PreferOffscreenPlatform();
    QApplication app(argc, argv);
    Prompts::SetUnattended(true);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    CatalogueShape shape;
    shape.items = Items;
    shape.pictureBytes = 2048;
    const CatalogueSummary made = MakeCatalogue(path, shape);
    std::printf("catalogue: %d items, %d folders (%d locked), %d pictures\n", Items, made.folders,
                made.lockedFolders, made.pictures);

    TForm1 form(path);
    if (!form.FormCreate())
        Fail("the main window did not start");
    form.show();
    QCoreApplication::processEvents();
    auto* tree = ControlOf<TCatalogueTree>(form, "TreeView1");
    CatalogueItems& items = ItemsOf(tree);
    auto& model = *qobject_cast<CatalogueTreeModel*>(tree->model());
    auto* bookmarks = ControlOf(form, "TreeView2");
    auto* results = ControlOf(form, "TreeView3");
    auto* searchBox = ControlOf<QLineEdit>(form, "Edit1");
    auto* note = ControlOf<QPlainTextEdit>(form, "Memo1");
    auto* picture = ControlOf<PictureView>(form, "Image1");

    // --- search ---
    std::vector<QString> texts;
    std::vector<bool> pictures;
    qint32 lastPicture = 0;
    items.records().forEachBelow(CatalogueItems::Root,
                                 [&](qint32 id, TItemKind kind, QStringView text) {
                                     texts.push_back(text.toString());
                                     pictures.push_back(kind == ikPicture);
                                     // The last picture in absolute order that no
                                     // lock guards, so that showing it asks nothing.
                                     if (kind == ikPicture && !items.lockAbove(id))
                                         lastPicture = id;
                                 });
    if (int(texts.size()) != Items || !lastPicture)
        Fail("the catalogue does not hold the generated items");

    const QString foldedKey = SearchText.toLower();
    searchBox->setText(SearchText);
    SearchCommands& searching = *form.findChild<SearchCommands*>();
    BookmarkCommands& bookmarking = *form.findChild<BookmarkCommands*>();
    Catalogue& catalogue = *form.findChild<Catalogue*>();
    std::vector<double> search, afterChange, bare;
    int bareFound = 0;
    for (int round = 0; round < Rounds; ++round) {
        search.push_back(Milliseconds([&] { searching.Button1Click(); }));
        bare.push_back(Milliseconds([&] { bareFound = BareSearch(texts, pictures, foldedKey); }));
        // An item added and withdrawn again: the next search walks the catalogue anew.
        const qint32 passing = NextItemId(StoreOf(form));
        items.addWritten(CatalogueItems::Root, passing, QStringLiteral("passing"), ikFolder);
        items.withdraw({passing});
        afterChange.push_back(Milliseconds([&] { searching.Button1Click(); }));
    }
    const int found = TopLevelCount(results);
    if (found != bareFound || found == 0)
        Fail("the search and the reference disagree");

    // --- showing a listed item ---
    bookmarking.AppendBookmark(ListedItem{lastPicture, items.text(lastPicture), ikPicture});
    if (TopLevel(bookmarks, TopLevelCount(bookmarks) - 1)->id() != lastPicture)
        Fail("the bookmark was not listed");
    const ListedItem entry = items.listed(ListKind::Bookmarks).back();
    const QModelIndex lastRow = model.indexOf(lastPicture);
    // The Part's way, for comparison: a scan in absolute order for the ID.
    const double scanMs = MedianMs(Rounds, [&] {
        int seen = 0;
        items.records().forEachBelow(CatalogueItems::Root, [&](qint32 id, TItemKind, QStringView) {
            seen += id == lastPicture;
        });
        if (seen != 1)
            Fail("the scan did not find the picture");
    });
    const double findMs = MedianMs(Rounds, [&] {
        if (model.indexOf(items.itemOf(entry)) != lastRow)
            Fail("the bookmark's item has another row");
    });
    std::vector<double> listed, fromTree;
    for (int round = 0; round < Rounds; ++round) {
        listed.push_back(Milliseconds([&] {
            bookmarking.ShowListedItem(entry);
            Painted(picture);
        }));
        fromTree.push_back(Milliseconds([&] {
            catalogue.TreeView1Change(lastPicture);
            Painted(picture);
        }));
    }
    if (note->toPlainText().isEmpty())
        Fail("the picture was not shown");
    if (!Prompts::TakeShown().isEmpty())
        Fail("a dialog opened");

    const double searchMs = Median(search);
    const double bareMs = Median(bare);
    std::printf("median of %d runs each\n", Rounds);
    std::printf("search \"%s\" (Button1Click): %d of %d pictures found, %.2f ms\n",
                qPrintable(SearchText), found, made.pictures, searchMs);
    std::printf("bare fold-and-contains loop over the same texts: %.2f ms\n", bareMs);
    std::printf("search / bare loop: %.2f (aim at most 2)\n", searchMs / bareMs);
    std::printf("first search after a change of the tree's shape (walks the tree): %.2f ms, "
                "%.2f x the bare loop\n",
                Median(afterChange), Median(afterChange) / bareMs);
    std::printf("the bookmark's row in the catalogue tree (by its ID): %.4f ms; a scan in absolute "
                "order to the last picture: %.2f ms\n",
                findMs, scanMs);
    const double listedMs = Median(listed);
    const double treeMs = Median(fromTree);
    std::printf("ShowListedItem of the last picture, painted: %.3f ms\n", listedMs);
    std::printf("the same picture shown from the catalogue tree (TreeView1Change), painted: "
                "%.3f ms\n",
                treeMs);
    std::printf("listed / catalogue: %.3f (aim at most 1.1)\n", listedMs / treeMs);
    std::printf("the catalogue in memory (records, names, ID index, order): %.0f bytes per item, "
                "%.2f MB for %d items\n",
                double(items.bytesHeld()) / Items, items.bytesHeld() / 1e6, Items);
    std::printf("command: build/bench/bench_search\n");
    return 0;
}
