// The catalogue in memory without a window: loading, order, the lock gate,
// the current item, changes with their rows, the lists and the item models.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ItemRoles.h"
#include "catalogue/ListedItemsModel.h"
#include "store/NoteRows.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "store/Transaction.h"
#include "support/TestCatalogue.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <set>

namespace {

// Argon2id is slow on purpose: one digest per password for the whole program.
QString Lock(const QString& password) {
    static QHash<QString, QString> made;
    if (!made.contains(password))
        made.insert(password, MakeStoredPassword(password));
    return made.value(password);
}

// Children's texts of a parent, in the catalogue's order.
QStringList Texts(CatalogueItems& items, qint32 parent = CatalogueItems::Root) {
    QStringList texts;
    for (int row = 0; row < items.records().childCount(parent); ++row)
        texts << items.text(items.records().childAt(parent, row));
    return texts;
}

// Every record's (ID, parent) and every row's, which must be the same.
using Links = std::set<std::pair<qint32, qint32>>;
Links RowLinks(Database& db) {
    Links links;
    for (const CatalogueEntry& e : ReadCatalogueEntries(db))
        links.insert({e.id, e.pid});
    return links;
}
Links RecordLinks(CatalogueItems& items) {
    Links links;
    items.records().forEachBelow(CatalogueItems::Root, [&](qint32 id, TItemKind, QStringView) {
        links.insert({id, items.parentOf(id)});
    });
    return links;
}

// A trigger that refuses one kind of write to one row, as a full disk or a
// damaged page would refuse it.
void Refuse(Database& db, const char* when, qint32 id) {
    Execute(db, QByteArray("CREATE TRIGGER refuse BEFORE ") + when + " ON PData WHEN " +
                    (QByteArray(when) == "INSERT" ? "new" : "old") + ".ID = " +
                    QByteArray::number(id) + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
}

// Answers the gate's questions from a list and records which folders were asked.
struct Asker {
    QStringList answers; // an empty answer is a cancel
    QList<qint32> asked;
    bool asking = false;
    bool overlapped = false;
    void attach(CatalogueView& shown) {
        shown.askPassword = [this, &shown](qint32 folder) {
            overlapped = overlapped || asking;
            asking = true;
            asked << folder;
            const QString answer = answers.isEmpty() ? QString() : answers.takeFirst();
            asking = false;
            return !answer.isEmpty() && shown.items().passwordMatches(folder, answer);
        };
    }
};

} // namespace

class CatalogueItemsTest : public QObject {
    Q_OBJECT

private slots:
    // Folders (locked or not) first, then names in collation order, letter
    // case ignored, equal names in ID order; rows hanging nowhere are left out.
    void loadingAndOrder() {
        TestCatalogue cat;
        const QString lock = Lock(QStringLiteral("pw"));
        cat.addPicture(0, QStringLiteral("apple"));
        cat.addFolder(0, QStringLiteral("zebra"));
        const qint32 banana = cat.addFolder(0, QStringLiteral("banana"));
        cat.addFolder(0, QStringLiteral("Mango"), ikLockedFolder, lock);
        cat.addFolder(0, QStringLiteral("Banana"));
        cat.addPicture(0, QStringLiteral("Apple"));
        cat.addPicture(banana, QStringLiteral("b2"));
        cat.addPicture(banana, QStringLiteral("A1"));
        // A row under a parent that does not exist, and two rows in a loop.
        cat.add({900, 901, QStringLiteral("orphan"), {}, "x", ikPicture, false, {}, {}});
        cat.add({902, 903, QStringLiteral("loop a"), {}, {}, ikFolder, false, {}, {}});
        cat.add({903, 902, QStringLiteral("loop b"), {}, {}, ikFolder, false, {}, {}});

        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        QVERIFY(!items.records().isOrdered(CatalogueItems::Root));
        QCOMPARE(Texts(items),
                 QStringList({"banana", "Banana", "Mango", "zebra", "apple", "Apple"}));
        QVERIFY(items.records().isOrdered(CatalogueItems::Root));
        // The folder below was not asked for, so it is not ordered yet; a
        // view asking whether it has children does not order it either.
        CatalogueTreeModel model(items);
        QVERIFY(model.hasChildren(model.indexOf(banana)));
        QVERIFY(!items.records().isOrdered(banana));
        QCOMPARE(Texts(items, banana), QStringList({"A1", "b2"}));
        QVERIFY(!items.contains(900));
        QVERIFY(!items.contains(902));
        QCOMPARE(items.records().size(), 8);
    }

    // The bookmark list: each subtree before its next sibling, siblings by ID.
    void bookmarksLoadDepthFirst() {
        TestCatalogue cat;
        const qint32 a = cat.addFolder(0, QStringLiteral("a"));
        cat.addPicture(0, QStringLiteral("top"), "x", ".jpg", true);
        cat.addPicture(a, QStringLiteral("inner"), "x", ".jpg", true);
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        QStringList listed;
        for (const ListedItem& e : items.listed(ListKind::Bookmarks))
            listed << e.text;
        QCOMPARE(listed, QStringList({"inner", "top"}));
    }

    // A lock is the row's Pass, whatever its Folder value says: the icon and
    // the gate follow the same rule.
    void lockFromPassAlone() {
        TestCatalogue cat;
        const qint32 passOnly =
            cat.addFolder(0, QStringLiteral("pass only"), ikFolder, Lock(QStringLiteral("pw")));
        const qint32 kindOnly = cat.addFolder(0, QStringLiteral("kind only"), ikLockedFolder);
        cat.addPicture(passOnly, QStringLiteral("p"));
        cat.addPicture(kindOnly, QStringLiteral("k"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        Asker asker;
        asker.attach(shown);
        items.load();
        QCOMPARE(items.shownKind(passOnly), ikLockedFolder);
        QCOMPARE(items.shownKind(kindOnly), ikFolder);
        QVERIFY(shown.openFolder(kindOnly));
        QVERIFY(asker.asked.isEmpty());
        QVERIFY(!shown.openFolder(passOnly));
        QCOMPARE(asker.asked, QList<qint32>({passOnly}));
    }

    void gate() {
        TestCatalogue cat;
        const qint32 locked =
            cat.addFolder(0, QStringLiteral("locked"), ikLockedFolder, Lock(QStringLiteral("pw")));
        const qint32 pic = cat.addPicture(locked, QStringLiteral("p"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        Asker asker;
        asker.attach(shown);
        items.load();
        QSignalSpy opened(&shown, &CatalogueView::folderOpened);
        asker.answers = {"wrong"};
        QVERIFY(!shown.openFolder(locked));
        QVERIFY(!shown.isShown(pic));
        QVERIFY(!shown.setCurrent(pic));
        asker.answers = {"pw"};
        QVERIFY(shown.reveal(pic));
        QVERIFY(shown.isShown(pic));
        QCOMPARE(opened.count(), 1);
        // Open: no second question. Shut again: the next open asks.
        QVERIFY(shown.openFolder(locked));
        QCOMPARE(asker.asked.size(), 2);
        shown.closeFolder(locked);
        QVERIFY(!shown.openFolder(locked));
        QCOMPARE(asker.asked.size(), 3);
    }

    // Shutting a folder over the current item makes the folder current (the
    // outermost shut one), so nothing inside stays on show.
    void closingOverCurrent() {
        TestCatalogue cat;
        const QString lock = Lock(QStringLiteral("pw"));
        const qint32 outer = cat.addFolder(0, QStringLiteral("outer"), ikLockedFolder, lock);
        const qint32 inner = cat.addFolder(outer, QStringLiteral("inner"));
        const qint32 pic = cat.addPicture(inner, QStringLiteral("p"));
        const qint32 other = cat.addPicture(0, QStringLiteral("other"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        Asker asker;
        asker.attach(shown);
        items.load();
        asker.answers = {"pw"};
        QVERIFY(shown.reveal(pic));
        QVERIFY(shown.setCurrent(pic));
        QSignalSpy current(&shown, &CatalogueView::currentChanged);
        shown.closeFolder(inner);
        QCOMPARE(shown.current(), inner);
        QVERIFY(shown.openFolder(inner));
        QVERIFY(shown.setCurrent(pic));
        shown.closeFolder(outer);
        QCOMPARE(shown.current(), outer);
        QCOMPARE(current.count(), 3);
        // A folder shut away from the current item changes nothing.
        QVERIFY(shown.setCurrent(other));
        shown.openFolder(inner);
        shown.closeFolder(inner);
        QCOMPARE(shown.current(), other);
    }

    // `*`: top down, one question at a time, the outer folder first; a
    // refused folder stays shut with everything below it, the rest opens.
    void openAllThroughTheGate_data() {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("open");
        QTest::addColumn<QStringList>("asked");
        QTest::newRow("all right") << QStringList{"outer", "inner", "sibling"}
                                   << QStringList{"outer", "inner", "deep", "sibling", "plain"}
                                   << QStringList{"outer", "inner", "sibling"};
        QTest::newRow("inner refused")
            << QStringList{"outer", "no", "sibling"} << QStringList{"outer", "sibling", "plain"}
            << QStringList{"outer", "inner", "sibling"};
        QTest::newRow("outer refused")
            << QStringList{"no"} << QStringList{} << QStringList{"outer"};
        QTest::newRow("cancelled inner")
            << QStringList{"outer", "", "sibling"} << QStringList{"outer", "sibling", "plain"}
            << QStringList{"outer", "inner", "sibling"};
    }
    void openAllThroughTheGate() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, open);
        QFETCH(QStringList, asked);
        TestCatalogue cat;
        const auto locked = [&](qint32 pid, const QString& name) {
            return cat.addFolder(pid, name, ikLockedFolder, Lock(name));
        };
        const qint32 outer = locked(0, QStringLiteral("outer"));
        const qint32 inner = locked(outer, QStringLiteral("inner"));
        const qint32 deep = cat.addFolder(inner, QStringLiteral("deep"));
        cat.addPicture(deep, QStringLiteral("d"));
        const qint32 sibling = locked(outer, QStringLiteral("sibling"));
        const qint32 plain = cat.addFolder(sibling, QStringLiteral("plain"));
        cat.addPicture(plain, QStringLiteral("p"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        Asker asker;
        asker.attach(shown);
        asker.answers = answers;
        items.load();
        const std::vector<qint32> opened = shown.openAll(outer);
        QStringList openedTexts, askedTexts, openNow;
        for (const qint32 id : opened)
            openedTexts << items.text(id);
        for (const qint32 id : asker.asked)
            askedTexts << items.text(id);
        for (const qint32 id : {outer, inner, deep, sibling, plain})
            if (shown.isOpen(id))
                openNow << items.text(id);
        QCOMPARE(openedTexts, open);
        QCOMPARE(openNow, open);
        QCOMPARE(askedTexts, asked);
        QVERIFY(!asker.overlapped);
    }

    // Each change writes its rows and then its records; the two agree after
    // it, and so do the signals.
    void changesKeepRowsAndRecords() {
        TestCatalogue cat;
        const qint32 a = cat.addFolder(0, QStringLiteral("a"));
        const qint32 b = cat.addFolder(0, QStringLiteral("b"));
        const qint32 pic = cat.addPicture(a, QStringLiteral("p"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        QSignalSpy inserted(&items, &CatalogueItems::inserted);
        QSignalSpy changed(&items, &CatalogueItems::changed);

        // A new folder goes last, whatever its name; its note is its name.
        const QString longName = QString(60, QChar(u'字'));
        const qint32 made = items.newFolder(0, longName);
        QCOMPARE(Texts(items).last(), longName);
        QCOMPARE(inserted.count(), 1);
        const std::optional<ItemRow> row = ReadItemRow(cat.db(), made);
        QVERIFY(row);
        QCOMPARE(row->fname, QString(25, QChar(u'字')));
        QCOMPARE(row->note, row->fname);
        QCOMPARE(RecordLinks(items), RowLinks(cat.db()));

        QVERIFY(!items.rename(made, QString(25, QChar(u'字'))));
        QVERIFY(!items.rename(made, QString()));
        QVERIFY(items.rename(pic, QStringLiteral("renamed")));
        QCOMPARE(ReadItemRow(cat.db(), pic)->fname, QStringLiteral("renamed"));
        QCOMPARE(items.text(pic), QStringLiteral("renamed"));
        QCOMPARE(changed.count(), 1);

        QVERIFY(!items.canMove(a, a));
        QVERIFY(!items.canMove(pic, a));
        QVERIFY(!items.canMove(a, pic));
        QVERIFY(shown.move(a, b));
        QCOMPARE(items.parentOf(a), b);
        QVERIFY(!items.canMove(b, a)); // into its own subtree
        QCOMPARE(RecordLinks(items), RowLinks(cat.db()));

        const QString stored = Lock(QStringLiteral("pw"));
        items.setPassword(b, stored);
        QCOMPARE(items.shownKind(b), ikLockedFolder);
        QCOMPARE(ReadItemRow(cat.db(), b)->folder, ikLockedFolder);
        items.setPassword(b, {});
        QCOMPARE(items.shownKind(b), ikFolder);

        QVERIFY(items.writeNote(pic, QStringLiteral("note")));
        QCOMPARE(ReadItemRow(cat.db(), pic)->note, QStringLiteral("note"));
        QVERIFY(!items.writeNote(12345, QStringLiteral("note")));

        items.remove(b);
        QVERIFY(!items.contains(a));
        QVERIFY(!items.contains(pic));
        QCOMPARE(RecordLinks(items), RowLinks(cat.db()));
        QCOMPARE(Texts(items), QStringList({longName}));
    }

    // A write the file refuses changes no record: rows and records still agree.
    void failedWritesChangeNothing_data() {
        QTest::addColumn<QByteArray>("when");
        QTest::newRow("new folder") << QByteArray("INSERT");
        QTest::newRow("rename") << QByteArray("UPDATE");
        QTest::newRow("delete below") << QByteArray("DELETE");
    }
    void failedWritesChangeNothing() {
        QFETCH(QByteArray, when);
        TestCatalogue cat;
        const qint32 a = cat.addFolder(0, QStringLiteral("a"));
        const qint32 inner = cat.addFolder(a, QStringLiteral("inner"));
        const qint32 deep = cat.addPicture(inner, QStringLiteral("deep"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        const Links before = RowLinks(cat.db());
        Refuse(cat.db(), when.constData(), when == "INSERT" ? NextItemId(cat.db()) : deep);
        QSignalSpy anything(&items, &CatalogueItems::aboutToRemove);
        if (when == "INSERT")
            QVERIFY_THROWS_EXCEPTION(StoreError, items.newFolder(a, QStringLiteral("new")));
        else if (when == "UPDATE") {
            QVERIFY_THROWS_EXCEPTION(StoreError, items.rename(deep, QStringLiteral("new")));
            QVERIFY_THROWS_EXCEPTION(StoreError, shown.move(deep, a));
            QCOMPARE(items.text(deep), QStringLiteral("deep"));
        } else
            QVERIFY_THROWS_EXCEPTION(StoreError, items.remove(a));
        QCOMPARE(anything.count(), 0);
        QCOMPARE(RowLinks(cat.db()), before);
        QCOMPARE(RecordLinks(items), before);
    }

    // Deleting the current item: the row below takes its place, else the one
    // above, else the folder above.
    void deletingTheCurrentItem() {
        TestCatalogue cat;
        const qint32 f = cat.addFolder(0, QStringLiteral("f"));
        const qint32 p1 = cat.addPicture(f, QStringLiteral("1"));
        const qint32 p2 = cat.addPicture(f, QStringLiteral("2"));
        const qint32 p3 = cat.addPicture(f, QStringLiteral("3"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        shown.openFolder(f);
        QVERIFY(shown.setCurrent(p2));
        items.remove(p2);
        QCOMPARE(shown.current(), p3);
        items.remove(p3);
        QCOMPARE(shown.current(), p1);
        items.remove(p1);
        QCOMPARE(shown.current(), f);
        items.remove(f);
        QCOMPARE(shown.current(), 0);
    }

    // A drop onto a locked folder asks; refused, the folder stays shut and,
    // holding the current item now, becomes current.
    void refusedDropMakesTheFolderCurrent() {
        TestCatalogue cat;
        const qint32 locked =
            cat.addFolder(0, QStringLiteral("locked"), ikLockedFolder, Lock(QStringLiteral("pw")));
        const qint32 pic = cat.addPicture(0, QStringLiteral("p"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        Asker asker;
        asker.attach(shown);
        items.load();
        QVERIFY(shown.setCurrent(pic));
        QVERIFY(shown.move(pic, locked));
        QCOMPARE(asker.asked, QList<qint32>({locked}));
        QVERIFY(!shown.isOpen(locked));
        QCOMPARE(shown.current(), locked);
        QCOMPARE(ReadItemRow(cat.db(), pic)->pid, locked);
    }

    // New items go last also in a folder nobody has looked at yet, and the
    // import's reordering puts them in their places.
    void appendAndReorder() {
        TestCatalogue cat;
        const qint32 f = cat.addFolder(0, QStringLiteral("f"));
        cat.addPicture(f, QStringLiteral("b"));
        cat.addPicture(f, QStringLiteral("c"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        items.addWritten(f, 100, QStringLiteral("a"), ikPicture);
        QCOMPARE(Texts(items, f), QStringList({"b", "c", "a"}));
        items.reorder();
        QCOMPARE(Texts(items, f), QStringList({"a", "b", "c"}));
        items.withdraw({100});
        QCOMPARE(Texts(items, f), QStringList({"b", "c"}));
    }

    // Entries keep the text they were listed with; a deleted item's entry
    // stays but reaches no item, also when its ID is given out again.
    void bookmarksAndSearch() {
        TestCatalogue cat;
        const qint32 locked = cat.addFolder(0, QStringLiteral("z locked"), ikLockedFolder,
                                            Lock(QStringLiteral("pw")));
        const qint32 inside = cat.addPicture(locked, QStringLiteral("DSC01"));
        cat.addPicture(0, QStringLiteral("ＤＳＣ03")); // full-width letters match only themselves
        const qint32 top = cat.addPicture(0, QStringLiteral("dsc02"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        items.search(QStringLiteral("Dsc0"));
        QStringList found;
        for (const ListedItem& e : items.listed(ListKind::SearchResults))
            found << e.text;
        QCOMPARE(found, QStringList({"DSC01", "dsc02"}));

        items.addBookmark(items.listed(ListKind::SearchResults).at(1));
        QVERIFY(ReadItemRow(cat.db(), top)->bmark);
        QVERIFY(items.rename(top, QStringLiteral("renamed")));
        QCOMPARE(items.listed(ListKind::Bookmarks).at(0).text, QStringLiteral("dsc02"));
        items.addBookmark(inside);
        QCOMPARE(items.lockAbove(inside), locked);
        items.remove(top);
        QCOMPARE(items.itemOf(items.listed(ListKind::Bookmarks).at(0)), 0);
        QCOMPARE(items.itemOf(items.listed(ListKind::SearchResults).at(1)), 0);
        // Its ID comes back for a new folder, which the old entries do not reach.
        QCOMPARE(items.newFolder(0, QStringLiteral("new")), top);
        QCOMPARE(items.itemOf(items.listed(ListKind::Bookmarks).at(0)), 0);
        QVERIFY(!ReadItemRow(cat.db(), top)->bmark);

        items.removeBookmark(0);
        QCOMPARE(items.listed(ListKind::Bookmarks).size(), size_t(1));
        Refuse(cat.db(), "UPDATE", inside);
        QVERIFY_THROWS_EXCEPTION(StoreError, items.removeAllBookmarks());
        QCOMPARE(items.listed(ListKind::Bookmarks).size(), size_t(1));
        QVERIFY(ReadItemRow(cat.db(), inside)->bmark);
    }

    // The item models stay consistent through every change (the model tester
    // checks each signal), and a folder is ordered only when shown.
    void models() {
        TestCatalogue cat;
        const qint32 a = cat.addFolder(0, QStringLiteral("a"));
        const qint32 b =
            cat.addFolder(0, QStringLiteral("b"), ikFolder, Lock(QStringLiteral("pw")));
        const qint32 pic = cat.addPicture(a, QStringLiteral("p"), "x", ".jpg", true);
        cat.addPicture(b, QStringLiteral("q"));
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        CatalogueTreeModel tree(items);
        ListedItemsModel bookmarks(items, ListKind::Bookmarks);
        ListedItemsModel results(items, ListKind::SearchResults);
        QAbstractItemModelTester treeTester(&tree,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester listTester(&bookmarks,
                                            QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester resultTester(
            &results, QAbstractItemModelTester::FailureReportingMode::QtTest);
        items.load();
        const QModelIndex ai = tree.indexOf(a);
        QCOMPARE(ai.data().toString(), QStringLiteral("a"));
        QCOMPARE(tree.indexOf(b).data(KindRole).toInt(), int(ikLockedFolder));
        QCOMPARE(tree.indexOf(pic).parent(), ai);
        QCOMPARE(bookmarks.rowCount(), 1);
        QCOMPARE(bookmarks.index(0).data(IdRole).toInt(), pic);

        const qint32 made = items.newFolder(a, QStringLiteral("new"));
        QCOMPARE(tree.indexOf(made).row(), 1);
        QPersistentModelIndex held(tree.indexOf(pic));
        QVERIFY(shown.move(pic, made));
        QCOMPARE(held.parent(), tree.indexOf(made));
        items.addWritten(a, 500, QStringLiteral("0 first"), ikFolder);
        items.reorder();
        QCOMPARE(tree.index(0, 0, ai).data().toString(), QStringLiteral("0 first"));
        items.search(QStringLiteral("p"));
        QCOMPARE(results.rowCount(), 1);
        items.remove(a);
        QVERIFY(!held.isValid());
        QCOMPARE(tree.rowCount(), 1);
        QCOMPARE(bookmarks.index(0).data(IdRole).toInt(), 0);
        items.removeAllBookmarks();
        QCOMPARE(bookmarks.rowCount(), 0);
    }

    // Only the top level is read at load; a folder is read when a view opens
    // it or a walk passes it, and the view learns that it has children from
    // the store alone. Bookmarks deep in unread folders are listed at load in
    // the tree's order, with the folders above them known, the lock among
    // them; bookmarked rows hanging nowhere are not listed.
    void foldersAreReadWhenNeeded() {
        TestCatalogue cat;
        const qint32 outer = cat.addFolder(0, QStringLiteral("outer"));
        const qint32 locked = cat.addFolder(outer, QStringLiteral("locked"), ikLockedFolder,
                                            Lock(QStringLiteral("pw")));
        const qint32 deep = cat.addPicture(locked, QStringLiteral("deep"), "x", ".jpg", true);
        const qint32 top = cat.addPicture(0, QStringLiteral("top"), "x", ".jpg", true);
        const qint32 empty = cat.addFolder(0, QStringLiteral("empty"));
        const qint32 later = cat.addFolder(0, QStringLiteral("later"));
        cat.addPicture(later, QStringLiteral("z"));
        const qint32 picture = cat.addPicture(0, QStringLiteral("holder"));
        const qint32 shelf = cat.addFolder(0, QStringLiteral("shelf"));
        const qint32 onShelf = cat.addPicture(shelf, QStringLiteral("on shelf"));
        // A row below a picture (the tree shows it there), an orphan and a loop.
        const qint32 held = cat.addPicture(picture, QStringLiteral("held"), "x", ".jpg", true);
        cat.add({900, 901, QStringLiteral("orphan"), {}, "x", ikPicture, true, {}, {}});
        cat.add({902, 903, QStringLiteral("loop a"), {}, {}, ikFolder, false, {}, {}});
        cat.add({903, 902, QStringLiteral("loop b"), {}, "x", ikPicture, true, {}, {}});

        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        CatalogueTreeModel tree(items);
        items.load();
        QList<qint32> listed;
        for (const ListedItem& e : items.listed(ListKind::Bookmarks))
            listed << e.id;
        QCOMPARE(listed, QList<qint32>({deep, top, held}));
        QVERIFY(!items.records().isRead(outer));
        QCOMPARE(items.lockAbove(deep), locked);
        QVERIFY(tree.hasChildren(tree.indexOf(outer)));
        QVERIFY(!tree.hasChildren(tree.indexOf(empty)));
        QVERIFY(!items.records().isRead(outer));
        QCOMPARE(tree.rowCount(tree.indexOf(outer)), 1);
        QVERIFY(items.records().isRead(outer));
        QVERIFY(!items.records().isRead(locked));
        // The bookmark known ahead takes its place when its folder is read.
        QCOMPARE(tree.indexOf(deep).parent(), tree.indexOf(locked));
        QCOMPARE(tree.rowCount(tree.indexOf(locked)), 1);
        QVERIFY(!items.contains(900));
        QVERIFY(!items.contains(903));

        // A row written before the item is recorded (an import's) goes last
        // in a folder read only then, once.
        const qint32 written = cat.addPicture(later, QStringLiteral("a written"));
        QVERIFY(!items.records().isRead(later));
        QSignalSpy inserted(&tree, &QAbstractItemModel::rowsInserted);
        QSignalSpy moved(&tree, &QAbstractItemModel::rowsMoved);
        items.addWritten(later, written, QStringLiteral("a written"), ikPicture);
        QCOMPARE(Texts(items, later), QStringList({"z", "a written"}));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(tree.rowCount(tree.indexOf(later)), 2);
        const qint32 late = cat.addPicture(empty, QStringLiteral("late"));
        items.addWritten(empty, late, QStringLiteral("late"), ikPicture);
        QCOMPARE(Texts(items, empty), QStringList({"late"}));
        // Bookmarked by ID inside a folder not read yet: listed with its own
        // name and kind.
        QVERIFY(!items.records().isRead(shelf));
        items.addBookmark(onShelf);
        const ListedItem& added = items.listed(ListKind::Bookmarks).back();
        QCOMPARE(added.text, QStringLiteral("on shelf"));
        QCOMPARE(added.kind, ikPicture);
        Links hanging = RowLinks(cat.db());
        for (const auto& nowhere : Links{{900, 901}, {902, 903}, {903, 902}})
            hanging.erase(nowhere);
        QCOMPARE(RecordLinks(items), hanging);
    }

    // A catalogue made before the loading indexes gets them at load.
    void olderCatalogueGetsItsIndexes() {
        TestCatalogue cat;
        const qint32 f = cat.addFolder(0, QStringLiteral("f"));
        cat.addPicture(f, QStringLiteral("p"), "x", ".jpg", true);
        Execute(cat.db(), "DROP INDEX PData_BMark");
        Execute(cat.db(), "DROP INDEX PData_Folders");
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        items.load();
        QCOMPARE(items.listed(ListKind::Bookmarks).size(), size_t(1));
        Statement indexes(cat.db(), "SELECT count(*) FROM sqlite_master WHERE type = 'index' "
                                    "AND name IN ('PData_BMark', 'PData_Folders')");
        QVERIFY(indexes.step());
        QCOMPARE(indexes.integer(0), 2);
    }

    // A chain of 2,000 folders: nothing on the way recurses once per level.
    // Opening all, revealing the deepest, search, the model's parents and
    // deleting the whole chain all reach the bottom; withdrawing an import's
    // items touches no row.
    void deepChain() {
        TestCatalogue cat;
        constexpr int Depth = 2000;
        std::vector<qint32> chain;
        qint32 parent = 0;
        {
            Transaction transaction(cat.db());
            for (int level = 0; level < Depth; ++level) {
                parent = cat.addFolder(parent, QStringLiteral("level %1").arg(level));
                chain.push_back(parent);
            }
            cat.addPicture(parent, QStringLiteral("bottom"));
            transaction.commit();
        }
        CatalogueItems items(cat.db());
        CatalogueView shown(items);
        CatalogueTreeModel tree(items);
        items.load();
        // Known from its ID alone, with the 2,000 folders above it, before
        // any of them was read.
        QVERIFY(items.contains(chain.back()));
        QVERIFY(!items.records().isRead(chain.front()));
        const qint32 bottom = items.records().childAt(chain.back(), 0);
        QCOMPARE(items.text(bottom), QStringLiteral("bottom"));
        QVERIFY(shown.reveal(bottom));
        QVERIFY(shown.isShown(bottom));
        QVERIFY(shown.setCurrent(bottom));
        shown.closeFolder(chain.front());
        QCOMPARE(shown.current(), chain.front());
        // The folders below stayed open: only the top one opens again.
        QCOMPARE(shown.openAll(chain.front()).size(), size_t(1));
        QVERIFY(shown.isShown(bottom));
        int levels = 0;
        for (QModelIndex at = tree.indexOf(bottom); at.isValid(); at = at.parent())
            ++levels;
        QCOMPARE(levels, Depth + 1);
        items.search(QStringLiteral("bottom"));
        QCOMPARE(items.listed(ListKind::SearchResults).size(), size_t(1));

        items.withdraw({bottom});
        QVERIFY(!items.contains(bottom));
        QVERIFY(ReadItemRow(cat.db(), bottom));
        items.remove(chain.front());
        Statement rows(cat.db(), "SELECT count(*) FROM PData");
        QVERIFY(rows.step());
        QCOMPARE(rows.integer(0), 1); // the withdrawn picture's own row
        QCOMPARE(tree.rowCount(), 0);
    }
};

QTEST_GUILESS_MAIN(CatalogueItemsTest)
#include "test_catalogue_items.moc"
