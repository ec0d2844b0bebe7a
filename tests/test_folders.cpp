// Folder editing: new folders, rename, delete and moving by dragging.
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/FolderCommands.h"
#include "ui/PageControl.h"

#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSet>
#include <QTest>

namespace {

// Drives a real main window over a small catalogue built afresh for each test and checks that the
// tree, the boxes shown and the database rows agree after every folder edit. A test queues its
// answers first, then triggers a menu command or sends drag events, then compares nodes with rows
// read over the catalogue's own connection. Window and test share one database file, so a test can
// also lock it, change a row or add a trigger behind the window's back. Answers have to be queued
// before the command that asks for them, and none may be left over at the end.
qint32 IdOf(Node node) {
    return node->id();
}

} // namespace

// Each test, and each data row of a test, runs between its own init() and cleanup(), so IDs,
// counts and selection do not carry over from one to the next.
class FoldersTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Declared after the catalogue, so it is destroyed first even without cleanup(): the window
    // works on the catalogue's file.
    std::unique_ptr<MainWindow> form;

    // Also used in mid-test, after form.reset(), to see what a restart reads back from the rows. A
    // failed QVERIFY returns from this helper only, not from its caller.
    void start() {
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        // Drops whatever boxes the start showed, so that checks on the first box or on the number
        // of boxes see only what the test caused.
        Prompts::TakeShown();
    }
    Node node(const QString& text) { return form->node(text); }
    // A missing row comes back as a record with ID -1, so callers can read a field without testing
    // an optional first.
    ItemRow row(qint32 id) {
        ItemRow missing;
        missing.id = -1;
        return ReadItemRow(cat->db(), id).value_or(missing);
    }
    int rowCount() { return RowCount(cat->db()); }
    // Plays a whole drag by sending enter, move and drop straight to the viewport, without a mouse
    // or Qt's own drag loop. With a null target the events go to the point "at" instead. Only the
    // enter event has to be accepted; whether the drop did anything is left to the caller, as the
    // refused drops pass through here too.
    void drag(Node from, Node onto, QPoint at = {}) {
        // The selection is what tells NodeMimeData(), which takes no argument, which node is being
        // dragged.
        form->select(from);
        QWidget* viewport = form->TreeView1()->viewport();
        const QPoint pos = onto ? ItemRect(form->TreeView1(), onto).center() : at;
        // The events only point to the data and do not own it, so it has to outlive all three of
        // them.
        std::unique_ptr<QMimeData> mime(form->TreeView1()->NodeMimeData());
        QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDragMoveEvent move(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
    }

private slots:
    // Prompts take their replies from the queued answers from here on; a box waiting for a user
    // would stall the run.
    void initTestCase() { Prompts::SetUnattended(true); }
    // Makes seven rows: the folders A, A-sub, B and Locked, and the pictures a1, deep and "top
    // picture". Counts such as 7, 3 or "5" in the tests follow from this set, so an added row
    // changes them. Only a1 is bookmarked.
    void init() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 a = cat->addFolder(0, QStringLiteral("A"));
        cat->addPicture(a, QStringLiteral("a1"), "", QStringLiteral(".x"), true);
        const qint32 sub = cat->addFolder(a, QStringLiteral("A-sub"));
        cat->addPicture(sub, QStringLiteral("deep"), "", QStringLiteral(".x"));
        cat->addFolder(0, QStringLiteral("B"));
        cat->addFolder(0, QStringLiteral("Locked"), ikLockedFolder,
                       MakeStoredPassword(QStringLiteral("pw")));
        cat->addPicture(0, QStringLiteral("top picture"), "", QStringLiteral(".x"));
        start();
    }
    void cleanup() {
        // An answer still queued means that a prompt the test expected did not appear.
        QCOMPARE(Prompts::PendingAnswers(), 0);
        form.reset();
        cat.reset();
    }

    // A folder whose row could not be written (another program holds the
    // file) leaves no node behind, and the next folder's ID is its own.
    void newFolderWriteFails_data() {
        QTest::addColumn<QString>("menu");
        QTest::newRow("top level") << "PFolderMenu";
        QTest::newRow("subfolder") << "SFolderMenu";
    }
    void newFolderWriteFails() {
        QFETCH(QString, menu);
        form->select(node(QStringLiteral("A")));
        // Counts both places where the node could turn up, the top level and the children of A, so
        // one sum serves both menus: 4 + 2 = 6.
        const int nodes = TopLevelCount(form->TreeView1()) + node("A")->childCount();
        // The lock is held on the catalogue's connection, so the window's insert on its own
        // connection fails. It has to be released before the rows are read or the next folder is
        // made.
        Execute(cat->db(), "BEGIN EXCLUSIVE");
        Answers::Text(QStringLiteral("blocked"));
        form->trigger(menu.toLatin1().constData());
        Execute(cat->db(), "COMMIT");
        QCOMPARE(Prompts::TakeShown().last().caption, QStringLiteral("Vorlamo"));
        QVERIFY(!node(QStringLiteral("blocked")));
        QCOMPARE(TopLevelCount(form->TreeView1()) + node("A")->childCount(), nodes);

        // The subfolder command takes its parent from the selection, so A is selected again
        // whatever the failure left selected.
        form->select(node(QStringLiteral("A")));
        Answers::Text(QStringLiteral("next"));
        form->trigger(menu.toLatin1().constData());
        QSet<qint32> ids;
        for (const Node& n : AllNodes(form->TreeView1())) {
            QVERIFY(!ids.contains(IdOf(n)));
            ids.insert(IdOf(n));
        }
        // With all IDs distinct, equal counts mean one node per row: the seven from init() and
        // "next" make 8. A node left by the failed insert would break this or the check for
        // repeated IDs.
        QCOMPARE(ids.size(), rowCount());
        QCOMPARE(row(IdOf(node(QStringLiteral("next")))).fname, QStringLiteral("next"));
    }

    void newTopLevelFolder() {
        // Starts on another tab to show that making a folder brings the tree's tab, index 0, back
        // to the front.
        form->PageControl1()->setCurrentIndex(2);
        Answers::Text(QStringLiteral("新的"));
        form->trigger("PFolderMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.first().caption, QStringLiteral("新建"));
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        Node made = TopLevel(form->TreeView1(), TopLevelCount(form->TreeView1()) - 1);
        QCOMPARE(made->text(0), QStringLiteral("新的"));
        QCOMPARE(form->selected(), made);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("新的")); // its note is its name
        const ItemRow stored = row(IdOf(made));
        QCOMPARE(stored.pid, 0);
        QCOMPARE(stored.folder, ikFolder);
        QCOMPARE(stored.ext, QString());
        QVERIFY(stored.pic.isNull());
        QVERIFY(!stored.bmark);
        QCOMPARE(stored.note, QStringLiteral("新的"));
        // The four folders from init() and the new one.
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("5"));

        // An empty name makes a folder; a cancelled prompt makes none.
        Answers::Text(QString());
        form->trigger("PFolderMenu");
        Answers::Cancel();
        form->trigger("PFolderMenu");
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("6"));
    }

    void newSubfolder() {
        // A picture cannot hold a folder, so with a1 selected the new one goes beside it, under A.
        form->select(node(QStringLiteral("a1")));
        Answers::Text(QStringLiteral("x"));
        form->trigger("SFolderMenu");
        Node made = node(QStringLiteral("x"));
        QVERIFY(made);
        QCOMPARE(made->parent(), node(QStringLiteral("A"))); // the picture's folder
        QCOMPARE(row(IdOf(made)).pid, IdOf(node(QStringLiteral("A"))));
        QCOMPARE(form->selected(), made);
        QVERIFY(node(QStringLiteral("A"))->isExpanded());
    }

    // Relies on a fresh start leaving no node selected. The single box shown is the notice, so no
    // name was asked for.
    void newSubfolderNeedsASelection() {
        form->trigger("SFolderMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Information"));
        QCOMPARE(shown.first().text, QStringLiteral("请选择一个目录,以便建立子目录!"));
    }

    // Names go in and come out exactly; past 50 GBK bytes the node keeps the
    // whole text while the record and the row keep the first 50 bytes.
    void namesAsTyped_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kept");
        const QString long255(255, QLatin1Char('n'));
        QTest::newRow("quotes") << "O'Brien \"x\""
                                << "O'Brien \"x\"";
        QTest::newRow("sql") << "a'); DROP TABLE PData;--"
                             << "a'); DROP TABLE PData;--";
        QTest::newRow("newline") << "two\nlines"
                                 << "two\nlines";
        QTest::newRow("emoji") << QStringLiteral("🎉 party") << QStringLiteral("🎉 party");
        QTest::newRow("255") << long255 << long255.left(50);
        // A Chinese character takes two bytes in GBK: 26 of them are 52 bytes, and 25 fill the 50
        // exactly.
        QTest::newRow("chinese") << QString(26, QChar(0x56FE)) << QString(25, QChar(0x56FE));
        // The cut does not split a character: 1 + 24 × 2 = 49 bytes fit, and a 25th character
        // would need 51, so the last byte stays unused.
        QTest::newRow("mixed") << QStringLiteral("a") + QString(30, QChar(0x56FE))
                               << QStringLiteral("a") + QString(24, QChar(0x56FE));
    }
    void namesAsTyped() {
        QFETCH(QString, name);
        QFETCH(QString, kept);
        Answers::Text(name);
        form->trigger("PFolderMenu");
        Node made = form->selected();
        QCOMPARE(made->text(0), name);
        QCOMPARE(made->name(), kept);
        QCOMPARE(row(made->id()).fname, kept);
        QCOMPARE(row(made->id()).note, kept);

        // Rename writes the whole text into the row.
        form->select(node(QStringLiteral("B")));
        Answers::Text(name);
        form->trigger("RenameMenu");
        // Two nodes now carry this text, the new folder and the former B. The checks below need
        // the lookup to return B, which stands earlier in the tree; the new folder's note would
        // not be "B".
        Node renamed = node(name);
        QCOMPARE(renamed->name(), kept);
        QCOMPARE(row(renamed->id()).fname, name);
        QCOMPARE(row(renamed->id()).note, QStringLiteral("B")); // the note keeps its name

        // After the next start the tree shows the kept bytes.
        form.reset();
        start();
        QVERIFY(node(kept));
    }

    void renameRules() {
        Node b = node(QStringLiteral("B"));
        form->select(b);
        // Behind the program's back, so that a write would show.
        Statement(cat->db(), "UPDATE PData SET FName = 'changed' WHERE ID = ?")
            .bind(1, IdOf(b))
            .run();
        // Neither the unchanged name nor an empty one is written: the row would otherwise lose
        // "changed". The name is compared with the node's, which is still "B", not with the row's.
        for (const QString& same : {QStringLiteral("B"), QString()}) {
            Answers::Text(same);
            form->trigger("RenameMenu");
            QCOMPARE(row(IdOf(b)).fname, QStringLiteral("changed"));
        }
        // A change of case alone counts as a new name.
        Answers::Text(QStringLiteral("b"));
        form->trigger("RenameMenu");
        QCOMPARE(row(IdOf(b)).fname, QStringLiteral("b"));
        QCOMPARE(b->text(0), QStringLiteral("b"));
        // The bookmark list keeps the old text; the item has the new name.
        form->select(node(QStringLiteral("a1")));
        Answers::Text(QStringLiteral("renamed"));
        form->trigger("RenameMenu");
        QCOMPARE(TopLevel(form->TreeView2(), 0)->text(0), QStringLiteral("a1"));
        QCOMPARE(TopLevel(form->TreeView2(), 0)->name(), QStringLiteral("renamed"));
    }

    void deleteFolderWithSubtree() {
        Node a = node(QStringLiteral("A"));
        form->select(a);
        // Answers the question with no, so all seven rows have to be there still.
        Answers::Yes(false);
        form->trigger("DelMenu");
        QCOMPARE(rowCount(), 7);
        Answers::Yes();
        form->trigger("DelMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.last().caption, QStringLiteral("Information"));
        QCOMPARE(shown.last().text, QStringLiteral("确认删除目录:A\r及以下的所有内容吗?"));
        // A, a1, A-sub and deep are gone, 7 - 4 = 3; B, Locked and "top picture" remain, which
        // gives the two panel counts below.
        QCOMPARE(rowCount(), 3);
        QVERIFY(!node(QStringLiteral("A")) && !node(QStringLiteral("deep")));
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("2"));
        QCOMPARE(form->statusPanel(StatusPanel::Pictures)->text(), QStringLiteral("1"));
        // The bookmark entry of a deleted picture stays until the next start.
        QCOMPARE(TopLevelCount(form->TreeView2()), 1);
    }

    void deletePicture() {
        form->select(node(QStringLiteral("top picture")));
        Answers::Yes();
        form->trigger("DelMenu");
        QCOMPARE(Prompts::TakeShown().last().text, QStringLiteral("确认删除图片:top picture吗?"));
        QVERIFY(!node(QStringLiteral("top picture")));
        QCOMPARE(rowCount(), 6);
    }

    void deleteOnTheSearchTabDoesNothing() {
        form->select(node(QStringLiteral("B")));
        form->PageControl1()->setCurrentIndex(2);
        // Clears anything the change of tab showed, so the empty list below speaks for the delete
        // command alone.
        Prompts::TakeShown();
        form->trigger("DelMenu");
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(rowCount(), 7);
    }

    // A failure half-way through a subtree deletes none of it.
    void failedDeleteKeepsTheSubtree() {
        // This is the ID of the folder A-sub, inside the subtree of A, not that of the picture
        // named deep.
        const qint32 deep = IdOf(node(QStringLiteral("A-sub")));
        // The ID is written into the text because SQLite allows no bound parameters in a trigger.
        // RAISE(ABORT) undoes only the statement that hit it, so rows deleted by earlier
        // statements come back only if the whole delete is one transaction.
        Statement(cat->db(),
                  QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON PData WHEN old.ID = %1 "
                                 "BEGIN SELECT RAISE(ABORT, 'kept'); END")
                      .arg(deep)
                      .toUtf8()
                      .constData())
            .run();
        form->select(node(QStringLiteral("A")));
        Answers::Yes();
        form->trigger("DelMenu");
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY(shown.last().text.contains(QStringLiteral("kept")));
        QCOMPARE(rowCount(), 7);
        QVERIFY(node(QStringLiteral("deep")));
    }

    void refusedDrops_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target"); // empty: empty space below the nodes
        QTest::newRow("on a picture") << "B"
                                      << "top picture";
        QTest::newRow("on its own folder") << "a1"
                                           << "A";
        QTest::newRow("on itself") << "A"
                                   << "A";
        QTest::newRow("below itself") << "A"
                                      << "A-sub";
        QTest::newRow("on empty space") << "a1"
                                        << "";
    }
    void refusedDrops() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        // A-sub needs a visible row to be dropped on; while A is collapsed it has none.
        form->TreeView1()->expandAll();
        Node item = node(dragged);
        Node parentBefore = item->parent();
        const qint32 pidBefore = row(IdOf(item)).pid;
        // The point two pixels above the viewport's bottom edge is used only for the empty target.
        // It has to lie below the last of the seven expanded nodes to count as empty space.
        drag(item, target.isEmpty() ? nullptr : node(target),
             QPoint(5, form->TreeView1()->viewport()->height() - 2));
        QCOMPARE(item->parent(), parentBefore);
        QCOMPARE(row(IdOf(item)).pid, pidBefore);
    }

    void dropMovesWithSubtree() {
        Node a = node(QStringLiteral("A"));
        Node b = node(QStringLiteral("B"));
        form->select(b);
        // This text is replaced when drag() selects A, before the drop, so the last check compares
        // with A's own note.
        form->Memo1()->setPlainText(QStringLiteral("unchanged"));
        drag(a, b);
        QCOMPARE(a->parent(), b);
        // The moved node goes in as the last child; B starts empty, so here that is index 0.
        QCOMPARE(b->indexOfChild(a), b->childCount() - 1);
        QCOMPARE(row(IdOf(a)).pid, IdOf(b));
        QCOMPARE(node(QStringLiteral("deep"))->parent()->parent(), a); // the subtree came along
        QCOMPARE(form->selected(), a);
        QVERIFY(b->isExpanded());
        // The move showed nothing anew; the row's parent is all that was written.
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("A"));
    }

    // Dragging over a locked folder does not open it, as the next test shows, but it still takes a
    // drop while closed.
    void dropOnALockedCollapsedFolder() {
        Node locked = node(QStringLiteral("Locked"));
        Node picture = node(QStringLiteral("top picture"));
        QVERIFY(!locked->isExpanded());
        drag(picture, locked);
        QCOMPARE(picture->parent(), locked);
        QCOMPARE(row(IdOf(picture)).pid, IdOf(locked));
    }

    void dragOverOpensOnlyUnlockedFolders() {
        Node a = node(QStringLiteral("A"));
        Node locked = node(QStringLiteral("Locked"));
        // Calls the handler directly, with no drag under way. Each position is measured just
        // before its call, since opening a folder pushes the nodes below it down.
        form->commands<FolderCommands>().TreeView1DragOver(
            ItemRect(form->TreeView1(), locked).center());
        QVERIFY(!locked->isExpanded());
        form->commands<FolderCommands>().TreeView1DragOver(ItemRect(form->TreeView1(), a).center());
        QVERIFY(a->isExpanded());
    }

    void dragOverScrollsNearTheEdges() {
        QScrollBar* scroll = form->TreeView1()->verticalScrollBar();
        // A tree that cannot scroll does not.
        form->commands<FolderCommands>().TreeView1DragOver(QPoint(5, 2));
        QCOMPARE(scroll->value(), 0);
        // Added to the database only, so the window has to start again to show them. With the four
        // top-level nodes from init() that makes 64, enough to need scrolling.
        for (int i = 0; i < 60; ++i)
            cat->addFolder(0, QStringLiteral("f%1").arg(i, 2, 10, QLatin1Char('0')));
        form.reset();
        start();
        // The earlier pointer went with the old window, so the bar has to be fetched again.
        scroll = form->TreeView1()->verticalScrollBar();
        QVERIFY(scroll->maximum() > 0);
        const int height = form->TreeView1()->height();
        const struct {
            int y;
            // Each call scrolls by at most one step, and the order matters: the two steps down
            // come first to leave room for the step up. From 0 the bar goes 1, 2, 2, 1, 1. Height
            // - 28 and 12 are inside the scrolling zones, height - 30 and 13 just outside.
            int change;
        } moves[] = {{height - 28, 1}, {height - 28, 1}, {height - 30, 0}, {12, -1}, {13, 0}};
        for (const auto& m : moves) {
            const int before = scroll->value();
            form->commands<FolderCommands>().TreeView1DragOver(QPoint(5, m.y));
            QCOMPARE(scroll->value() - before, m.change);
        }
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(FoldersTest)
#include "test_folders.moc"
