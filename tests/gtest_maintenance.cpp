// The maintenance library below the tool and the window: the tree's order and
// the store's read transaction it reads through.
#include "catalogue/CatalogueItems.h"
#include "catalogue/maintenance/CatalogueTree.h"
#include "store/ReadTransaction.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/TestCatalogue.h"

#include <gtest/gtest.h>
#include <QStringList>

namespace {

QStringList TreeNames(const CatalogueTree& tree, qint32 folder) {
    QStringList names;
    for (const TreeItem* item : tree.children(folder))
        names << item->name;
    return names;
}

QStringList WindowNames(CatalogueItems& items, qint32 folder) {
    QStringList names;
    for (int row = 0; row < items.records().childCount(folder); ++row)
        names << items.text(items.records().childAt(folder, row));
    return names;
}

} // namespace

// The tool walks (and asks for passwords, and lists) in the order the window
// shows: folders first, then the names' collation, not their code points.
TEST(MaintenanceTree, ChildrenInTheWindowsOrder) {
    TestCatalogue cat;
    const qint32 top = cat.addFolder(0, QStringLiteral("相册"));
    for (const char* name : {"bird", "Äpfel", "锁二", "锁一", "apple", "Zebra", "_x"})
        cat.addPicture(top, QString::fromUtf8(name));
    for (const char* name : {"Ödland", "ort", "二", "一"})
        cat.addFolder(top, QString::fromUtf8(name));

    const CatalogueTree tree = CatalogueTree::Read(cat.db());
    CatalogueItems items(cat.db());
    items.load();
    EXPECT_EQ(TreeNames(tree, top), WindowNames(items, top));
    EXPECT_EQ(TreeNames(tree, 0), WindowNames(items, CatalogueItems::Root));
}

// A read that cannot begin says so instead of going on outside a transaction,
// and it sees a commit of another connection only as a new data version.
TEST(MaintenanceRead, FailuresAreThrownAndCommitsSeen) {
    TestCatalogue cat;
    cat.addFolder(0, QStringLiteral("a"));
    {
        Transaction writing(cat.db());
        EXPECT_THROW(ReadTransaction read(cat.db()), StoreError);
    }
    qint64 before = 0;
    {
        ReadTransaction read(cat.db());
        before = read.dataVersion();
        read.end();
    }
    Database writer;
    writer.open(cat.path(), DatabasePassword());
    Statement(writer, "UPDATE PData SET Note = 'x'").run();
    ReadTransaction after(cat.db());
    EXPECT_NE(after.dataVersion(), before);
}
