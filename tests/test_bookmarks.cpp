// The bookmark list: bookmarking, showing behind the folder lock, locating in
// the catalogue, removing one or all, and entries of deleted items.
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/FolderCommands.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/ViewerCommands.h"
#include "ui/WindowCommands.h"

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

namespace {

// The routes by which a test can ask for the selected bookmark's removal. removeSelected_data
// names one per row and removeSelected maps it to a menu action, direct call, key press or button
// click, so one set of expectations covers them.
enum class Removal { Menu, PopupItem, DeleteKey, DeleteCommand, ToolButton };

} // namespace

// Lets a QVariant carry a Removal, which QTest::addColumn and QFETCH need. The macro specialises a
// Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(Removal)

class BookmarksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Declared after cat so that implicit destruction also ends the window before the catalogue it
    // was opened on.
    std::unique_ptr<MainWindow> form;
    // The digest of password, made once in initTestCase and given to the folder Locked in each
    // fresh catalogue.
    QString stored;
    const QString password = QStringLiteral("pw");
    qint32 lockedId = 0;

    // Opens a window on the current catalogue and drops the prompts recorded so far, so that a
    // test's first shown() lists only what the test itself caused.
    void start() {
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        Prompts::TakeShown();
    }
    Node node(const QString& text) { return FindNode(form->TreeView1(), text); }
    // The index is a position at the moment of the call: after a removal the same number means the
    // entry that moved up. With o1, l1, top, entry(0) is o1; once o1 is removed it is l1.
    Node entry(int i) { return TopLevel(form->TreeView2(), i); }
    // A tree view can have a current entry that is not selected, so both are checked; an empty
    // Node means that nothing is selected.
    Node selectedEntry() {
        Node current = CurrentNode(form->TreeView2());
        return current && current->isSelected() ? current : Node();
    }
    // Reads the row from the database, not from the window's records. A missing row comes back
    // with ID -1, so id > 0 tells that the row exists.
    ItemRow row(qint32 id) {
        ItemRow missing;
        missing.id = -1;
        return ReadItemRow(cat->db(), id).value_or(missing);
    }
    // The name must be in the tree, since the node is dereferenced unchecked. An ID needed after a
    // deletion has to be read before it.
    qint32 idOf(const QString& name) { return node(name)->id(); }
    // Takes the recorded prompts away as it lists them, so each call covers only those since the
    // last take. A prompt without text is listed by its caption.
    QStringList shown() {
        QStringList texts;
        for (const Prompts::Shown& s : Prompts::TakeShown())
            texts << (s.text.isEmpty() ? s.caption : s.text);
        return texts;
    }
    void rightClick(QTreeView* list, const QPoint& pos) {
        QTest::mouseClick(list->viewport(), Qt::RightButton, {}, pos);
        // The menu opened by the press is closed again.
        if (QMenu* open = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
            open->close();
    }

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        // One digest for every catalogue: each costs a deliberate moment.
        stored = MakeStoredPassword(password);
    }
    void init() {
        // Top level: folder Open (collapsed) with pictures, folder Locked with a
        // bookmarked picture, a top-level picture; bookmarked: o1, l1, top.
        cat = std::make_unique<TestCatalogue>();
        const qint32 open = cat->addFolder(0, QStringLiteral("Open"));
        cat->addPicture(open, QStringLiteral("o1"), "", ".x", true);
        cat->addPicture(open, QStringLiteral("o2"), "", ".x");
        lockedId = cat->addFolder(0, QStringLiteral("Locked"), ikLockedFolder, stored);
        cat->addPicture(lockedId, QStringLiteral("l1"), "", ".x", true);
        cat->addPicture(0, QStringLiteral("top"), "", ".x", true);
        start();
    }
    void cleanup() {
        // An answer left in the queue means that an expected question was never asked, which fails
        // the test even if its other checks passed.
        QCOMPARE(Prompts::PendingAnswers(), 0);
        form.reset();
        cat.reset();
    }

    void loadedInDatabaseOrder() {
        // o2 is missing because init stored it without the bookmark flag.
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"o1", "l1", "top"}));
        QVERIFY(!selectedEntry());
    }

    void addAndDuplicate() {
        // Starts away from tab 0, so that the check below sees a real change of tab.
        form->PageControl1()->setCurrentIndex(1);
        form->select(node(QStringLiteral("o2")));
        form->Item("AddBookMarkMenu")->trigger();
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Item("BMarkMenu")->isChecked()); // a command's tab change moves no mark
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"o1", "l1", "top", "o2"}));
        QVERIFY(!selectedEntry());
        QVERIFY(row(idOf(QStringLiteral("o2"))).bmark);
        // Again through the tree's menu: a second entry for the same record.
        form->windowCommands().TreePopupMenuPopup();
        QVERIFY(form->Item("BMPMenu")->isEnabled());
        form->Item("BMPMenu")->trigger();
        QCOMPARE(Texts(form->TreeView2()).count(QStringLiteral("o2")), 2);
        // The three loaded entries hold positions 0 to 2, so the two added for o2 are 3 and 4,
        // both with the same ID.
        QCOMPARE(entry(3)->id(), idOf(QStringLiteral("o2")));
        QCOMPARE(entry(4)->id(), idOf(QStringLiteral("o2")));
        // A folder or no selection adds nothing.
        form->select(node(QStringLiteral("Open")));
        form->Item("AddBookMarkMenu")->trigger();
        form->select({});
        form->Item("AddBookMarkMenu")->trigger();
        QCOMPARE(TopLevelCount(form->TreeView2()), 5);
        // Removing either entry clears the flag; the other stays listed.
        SetCurrent(form->TreeView2(), entry(3));
        // Answers are queued before the command, because it asks its question while it runs.
        Answers::Yes();
        form->commands<BookmarkCommands>().DelPMenuClick();
        // The row has one flag however many entries point to it, so the list and the flag now
        // disagree until the list is loaded again; reloadedFromTheFlags follows that to its end.
        QVERIFY(!row(idOf(QStringLiteral("o2"))).bmark);
        QCOMPARE(Texts(form->TreeView2()).count(QStringLiteral("o2")), 1);
        // The only prompt since start(): adding, adding twice and the refused additions asked
        // nothing.
        QCOMPARE(shown(), (QStringList{"确认删除书签吗?"}));
    }

    void removeSelected_data() {
        QTest::addColumn<Removal>("removal");
        QTest::newRow("popup item 删除书签...") << Removal::PopupItem;
        QTest::newRow("DelPMenuClick") << Removal::Menu;
        QTest::newRow("Delete key in the list") << Removal::DeleteKey;
        QTest::newRow("menu 删除(&D)... on the bookmark tab") << Removal::DeleteCommand;
        QTest::newRow("tool button 删除 on the bookmark tab") << Removal::ToolButton;
    }

    void removeSelected() {
        QFETCH(Removal, removal);
        // Each call takes the route of the current data row. Answers for it must be queued
        // beforehand, for the confirmation and for whatever showing the next entry asks.
        const auto remove = [&] {
            switch (removal) {
            case Removal::PopupItem:
                form->Item("DelPMenu")->trigger();
                break;
            case Removal::Menu:
                form->commands<BookmarkCommands>().DelPMenuClick();
                break;
            case Removal::DeleteKey:
                QTest::keyClick(form->TreeView2(), Qt::Key_Delete);
                break;
            case Removal::DeleteCommand:
                form->Item("DelMenu")->trigger();
                break;
            case Removal::ToolButton:
                QTest::mouseClick(form->control<QWidget>("ToolButton4"), Qt::LeftButton);
                break;
            }
        };
        // The general delete command and tool button act on the bookmark only while its tab is in
        // front; elsewhere the delete command removes the catalogue item itself.
        form->windowCommands().BMarkMenuClick();
        form->TreeView2()->setFocus();
        SetCurrent(form->TreeView2(), entry(0));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("o1.x"));
        // No: nothing goes.
        Answers::Yes(false);
        remove();
        QCOMPARE(TopLevelCount(form->TreeView2()), 3);
        // Yes: the entry that followed takes its place and is shown, behind its lock.
        Prompts::TakeShown();
        Answers::Yes();
        // Used by the second question of the same remove(): l1 moves up from position 1 to 0,
        // becomes current and lies in Locked.
        Answers::Passwords({password}, {"Edit1"});
        remove();
        QCOMPARE(shown(), (QStringList{"确认删除书签吗?", "访问"}));
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"l1", "top"}));
        QCOMPARE(selectedEntry(), entry(0));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("l1.x"));
        QVERIFY(!row(idOf(QStringLiteral("o1"))).bmark);
        QVERIFY(row(idOf(QStringLiteral("o1"))).id > 0); // the picture stays
        // The last one removed: the one before it is shown.
        SetCurrent(form->TreeView2(), entry(1));
        Prompts::TakeShown();
        Answers::Yes();
        // With top gone, l1 is shown again and its lock asks again, although the password was
        // given a moment ago. Refusing it does not undo the removal.
        Answers::Cancel();
        remove();
        QCOMPARE(shown(), (QStringList{"确认删除书签吗?", "访问"}));
        QCOMPARE(selectedEntry(), entry(0));
        QCOMPARE(form->Memo1()->toPlainText(), QString()); // refused: the panes are emptied
        // One answer is enough for the last entry, as none is left to be shown after it.
        Answers::Yes();
        remove();
        QCOMPARE(TopLevelCount(form->TreeView2()), 0);
        QVERIFY(!selectedEntry());
        // Nothing selected: nothing asked.
        Prompts::TakeShown();
        remove();
        QCOMPARE(shown(), QStringList{});
    }

    void removeAll() {
        form->select(node(QStringLiteral("top")));
        SetCurrent(form->TreeView2(), entry(2));
        Answers::Yes(false);
        form->Item("AllDelPMenu")->trigger();
        QCOMPARE(TopLevelCount(form->TreeView2()), 3);
        Answers::Yes();
        form->Item("AllDelPMenu")->trigger();
        QCOMPARE(shown(), (QStringList{"确认删除所有书签吗?", "确认删除所有书签吗?"}));
        QCOMPARE(TopLevelCount(form->TreeView2()), 0);
        // Counts in the database, so a flag left on a row that the list no longer shows would be
        // found too.
        Statement marked(cat->db(), "SELECT count(*) FROM PData WHERE BMark <> 0");
        marked.step();
        QCOMPARE(marked.integer(0), 0);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("top.x")); // the pane keeps it
        // An empty list asks nothing.
        form->commands<BookmarkCommands>().AllDelPMenuClick();
        QCOMPARE(shown(), QStringList{});
    }

    void showingAsksForTheLockEveryTime() {
        for (int round = 0; round < 2; ++round) {
            // Moves off l1 first, so that each round really changes the current entry. o1 lies in
            // an unlocked folder and asks nothing.
            SetCurrent(form->TreeView2(), entry(0));
            Answers::Passwords({password}, {"Edit1"});
            SetCurrent(form->TreeView2(), entry(1));
            QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("l1.x"));
        }
        QCOMPARE(shown(), (QStringList{"访问", "访问"}));
        SetCurrent(form->TreeView2(), entry(0));
        // Differs from the password only in letter case, which must be refused.
        Answers::Passwords({QStringLiteral("PW")}, {"Edit1"});
        SetCurrent(form->TreeView2(), entry(1));
        QCOMPARE(form->Memo1()->toPlainText(), QString());
        QCOMPARE(selectedEntry(), entry(1)); // the entry stays selected
    }

    void locateThroughCollapsedAndLockedFolders() {
        form->windowCommands().BMarkMenuClick();
        SetCurrent(form->TreeView2(), entry(0));
        // Double-click anywhere, empty space included, locates the selected entry.
        QTest::mouseDClick(form->TreeView2()->viewport(), Qt::LeftButton, {},
                           QPoint(5, form->TreeView2()->viewport()->height() - 5));
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Item("BMarkMenu")->isChecked());
        QVERIFY(node(QStringLiteral("Open"))->isExpanded());
        QCOMPARE(form->selected(), node(QStringLiteral("o1")));
        // Inside a locked folder: refused, nothing is selected.
        SetCurrent(form->TreeView2(), entry(1));
        // Making l1 current has already asked for its lock; that prompt is dropped so the next
        // check sees only the one from locating.
        Prompts::TakeShown();
        Answers::Cancel();
        form->Item("ToTreeTabPMenu")->trigger();
        QCOMPARE(shown(), QStringList{"访问"});
        QCOMPARE(form->selected(), node(QStringLiteral("o1")));
        QVERIFY(!node(QStringLiteral("Locked"))->isExpanded());
        // Given: opened and selected.
        Answers::Passwords({password}, {"Edit1"});
        form->commands<BookmarkCommands>().ToTreeTabPMenuClick();
        QCOMPARE(form->selected(), node(QStringLiteral("l1")));
        // Already open: nothing is asked.
        form->select(node(QStringLiteral("top")));
        // The list still has l1 current and Locked is still open. Locating asks only at a shut
        // folder, unlike showing, which asks each time.
        Prompts::TakeShown();
        form->commands<BookmarkCommands>().TreeView2DblClick();
        QCOMPARE(form->selected(), node(QStringLiteral("l1")));
        QCOMPARE(shown(), QStringList{});
    }

    void rightClickEnablesTheMenu() {
        form->windowCommands().BMarkMenuClick();
        QTreeView* list = form->TreeView2();
        rightClick(list, ItemRect(list, entry(2)).center());
        QCOMPARE(selectedEntry(), entry(2));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("top.x"));
        for (const char* name : {"DelPMenu", "AllDelPMenu", "ToTreeTabPMenu"})
            QVERIFY(form->Item(name)->isEnabled());
        rightClick(list, QPoint(5, list->viewport()->height() - 5));
        QCOMPARE(selectedEntry(), entry(2)); // the selection stays
        // Off the entries, the actions that need one are disabled even though top is still
        // selected; removing all needs only a list that is not empty.
        QVERIFY(!form->Item("DelPMenu")->isEnabled());
        QVERIFY(!form->Item("ToTreeTabPMenu")->isEnabled());
        QVERIFY(form->Item("AllDelPMenu")->isEnabled());
    }

    // The entry of a deleted picture keeps its text but never reaches the
    // picture that later receives the same ID.
    void entryOfADeletedItem() {
        Node top = node(QStringLiteral("top"));
        // Read now, because the name can no longer be looked up after the deletion.
        const qint32 id = idOf(QStringLiteral("top"));
        form->select(top);
        Answers::Yes();
        form->commands<FolderCommands>().DelMenuClick();
        QVERIFY(!node(QStringLiteral("top")));
        // The next new item receives the deleted one's ID.
        form->select(node(QStringLiteral("Open")));
        Answers::Text(QStringLiteral("newcomer"));
        form->commands<FolderCommands>().SFolderMenuClick();
        QCOMPARE(idOf(QStringLiteral("newcomer")), id);
        Node newcomer = node(QStringLiteral("newcomer"));
        Prompts::TakeShown();

        QCOMPARE(entry(2)->text(0), QStringLiteral("top"));
        SetCurrent(form->TreeView2(), entry(2));
        QCOMPARE(shown(), QStringList{"没有图片可显示!"});
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("newcomer")); // not shown anew
        // Another item is selected first, so a wrong jump to newcomer would be noticed.
        form->select(node(QStringLiteral("o2")));
        form->commands<BookmarkCommands>().TreeView2DblClick();
        QCOMPARE(form->selected(), node(QStringLiteral("o2")));
        // Removing it writes nothing: the new item's own flag stays.
        form->select(newcomer);
        form->commands<BookmarkCommands>().AddBookMarkMenuClick(); // a folder: nothing
        // Set by SQL because the command does not bookmark folders. If removing the old entry went
        // by ID alone, it would clear this flag.
        Statement(cat->db(), "UPDATE PData SET BMark = 1 WHERE ID = ?").bind(1, id).run();
        SetCurrent(form->TreeView2(), entry(2));
        Prompts::TakeShown();
        Answers::Yes();
        form->commands<BookmarkCommands>().DelPMenuClick();
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"o1", "l1"}));
        QVERIFY(row(id).bmark);
    }

    // Its warning comes as showing any item begins: an enlarged picture is
    // enlarged no more.
    void entryOfADeletedItemEndsTheZoom() {
        form->select(node(QStringLiteral("top")));
        Answers::Yes();
        form->commands<FolderCommands>().DelMenuClick();
        form->select(node(QStringLiteral("o2")));
        form->viewer().ZoomOutMenuClick();
        // Without this the later check for a hidden image would pass even if nothing had been
        // enlarged.
        QVERIFY(form->Image2()->isVisible());
        Prompts::TakeShown();
        SetCurrent(form->TreeView2(), entry(2));
        QCOMPARE(shown(), QStringList{"没有图片可显示!"});
        QVERIFY(!form->Image2()->isVisible());
        QCOMPARE(form->viewer().ZoomFactor(), 1.0f);
    }

    void bookmarkWhoseRowWentBehindTheProgramsBack() {
        // Deleted by SQL, so the window's tree still holds top and only reading the row shows that
        // it is gone. The entry must still be removable with no row to update.
        Statement(cat->db(), "DELETE FROM PData WHERE ID = ?").bind(1, idOf("top")).run();
        SetCurrent(form->TreeView2(), entry(2));
        QCOMPARE(shown(), QStringList{"没有图片可显示!"});
        Answers::Yes();
        form->commands<BookmarkCommands>().DelPMenuClick();
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"o1", "l1"}));
    }

    void reloadedFromTheFlags() {
        form->select(node(QStringLiteral("o2")));
        form->commands<BookmarkCommands>().AddBookMarkMenuClick();
        form->commands<BookmarkCommands>().AddBookMarkMenuClick();
        SetCurrent(form->TreeView2(), entry(3));
        Answers::Yes();
        form->commands<BookmarkCommands>().DelPMenuClick();
        Prompts::TakeShown();
        // start() builds the new window before its assignment drops the old one, so without this
        // reset two windows would be open on the catalogue at once.
        form.reset();
        start();
        // Both o2 entries are gone, the one never removed included: removing the other cleared the
        // flag from which the list is loaded.
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"o1", "l1", "top"}));
    }
};

// Creates the QApplication that the widgets need. The moc output is included below because the
// Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(BookmarksTest)
#include "test_bookmarks.moc"
