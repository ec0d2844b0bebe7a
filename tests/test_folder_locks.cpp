// Folder locks: the lock command and its rows, and the gate that every way
// of opening a folder in the catalogue tree passes.
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CurrentItem.h"
#include "ui/FolderCommands.h"
#include "ui/LockCommands.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/WindowCommands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <QAction>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

namespace {

// Ways in which expansionGate opens, or tries to open, the folder Box. Each value has a named row
// in expansionGate_data and a branch in the switch of expansionGate. A new value needs both: with
// a row but no branch nothing would touch the folder, and the answer queued for it would still be
// pending in cleanup.
enum class Source {
    ExpandButton,
    DoubleClick,
    KeyPlus,
    KeyAsterisk,
    KeyRight,
    ExpandAll,
    BaseExpandAll,
    SetExpanded,
    SelectInside,
    ScrollToInside,
    DragOver,
    AfterDrop,
    Locate,
};

// None stands for a folder without a lock. The other three all mean a locked folder and differ in
// how the password box is answered.
enum class Lock { None, RightPassword, WrongPassword, Cancel };

} // namespace

// QTest keeps the data columns in QVariants, so addColumn and QFETCH need both enums known as
// metatypes. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Source)
Q_DECLARE_METATYPE(Lock)

class FolderLocksTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Opened on the path of cat, so the window has to go first. Declared after cat, it is also
    // destroyed before it.
    std::unique_ptr<MainWindow> form;
    // Digest of password, made once in initTestCase and used as the Pass of the locked folders
    // that open with password.
    QString stored;
    // Holds a capital letter on purpose: answerGate lowers it to "pw-1" to get a wrong password
    // that differs in letter case alone.
    const QString password = QStringLiteral("Pw-1");

    // Called once the test has put its rows into cat. Boxes shown while the window starts are
    // thrown away, so a later captions() counts only what the test itself caused.
    void start() {
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        Prompts::TakeShown();
    }
    // Searches the tree again on every call, which suits nodes that have been moved. The lookup
    // goes by text, so the tests give each node of a catalogue a text of its own.
    Node node(const QString& text) { return FindNode(form->TreeView1(), text); }
    Node item(const QString& text) { return node(text); }
    // Reads the database, not the tree, so a test can check that the two agree. A row that is not
    // there comes back as an ItemRow with id -1 instead of stopping the test here.
    ItemRow row(qint32 id) {
        ItemRow missing;
        missing.id = -1;
        return ReadItemRow(cat->db(), id).value_or(missing);
    }
    // Lists the boxes shown since the last call and empties the record, so two calls never report
    // the same box. A box with a text gives "caption:text", as in "Error:密码不正确!"; one without
    // gives the caption alone, as in "访问".
    QStringList captions() {
        QStringList shown;
        for (const Prompts::Shown& s : Prompts::TakeShown())
            shown << s.caption + (s.text.isEmpty() ? QString() : QLatin1Char(':') + s.text);
        return shown;
    }
    // Answers the next "访问" box as the case says; nothing for an unlocked folder.
    void answerGate(Lock lock) {
        switch (lock) {
        case Lock::None:
            break;
        case Lock::RightPassword:
            Answers::Passwords({password}, {"Edit1"});
            break;
        case Lock::WrongPassword:
            // Gives "pw-1" for "Pw-1", so a comparison that ignored letter case would open the
            // folder and fail the test.
            Answers::Passwords({password.toLower()}, {"Edit1"});
            break;
        case Lock::Cancel:
            Answers::Cancel();
            break;
        }
    }
    // Answers the lock command's dialog: old, new, confirmation.
    void setPassword(const QString& old, const QString& now, const QString& confirm) {
        // The answers have to be queued before the command is called, since the dialog opens and
        // closes inside that call.
        Answers::Passwords({old, now, confirm});
        form->commands<LockCommands>().SetPassMenuClick();
    }
    // Plays a drag by sending the viewport the events in the order Qt delivers them: enter, move
    // and, if asked for, drop. What it carries comes from the tree itself, so callers first make
    // the node to be dragged the current one.
    void sendDrag(Node onto, bool drop) {
        QWidget* viewport = form->TreeView1()->viewport();
        const QPoint pos = ItemRect(form->TreeView1(), onto).center();
        // The events hold a bare pointer to this data, so it is owned here and outlives all of
        // them.
        std::unique_ptr<QMimeData> mime(form->TreeView1()->NodeMimeData());
        QDragEnterEvent enter(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        if (drop) {
            QDropEvent dropped(pos, Qt::MoveAction, mime.get(), Qt::LeftButton, {});
            QCoreApplication::sendEvent(viewport, &dropped);
        }
    }

    // Answers the coming "访问" boxes in turn: a password, or Cancel for none.
    // Each answer lets the window run its events for a moment, as it does
    // while a box is open, and notes how many boxes were open at once.
    struct Boxes {
        // Boxes waiting for their answer right now. The counts sit behind a shared_ptr because the
        // handlers run long after answerGatesInTurn has returned, while the test still reads the
        // result.
        int open = 0;
        // Highest value open has reached. It stays at 1 as long as each box is closed before the
        // next one appears.
        int mostOpen = 0;
    };
    // Queues one handler for each entry, used in the order of the list. Every entry must meet a
    // box: one left over makes cleanup fail.
    void answerGatesInTurn(const QList<std::optional<QString>>& answers,
                           const std::shared_ptr<Boxes>& boxes) {
        for (const std::optional<QString>& answer : answers)
            Prompts::AnswerNext([answer, boxes](QDialog& dialog) {
                // Counts this box before taking the maximum. The first box raises open from 0 to 1
                // and mostOpen to 1; if a second came up during the wait below, open would be 2
                // and mostOpen would keep that 2 after both had closed.
                boxes->mostOpen = std::max(boxes->mostOpen, ++boxes->open);
                // Running events here gives an opening that was queued too early the chance to
                // show its box on top of this one. Without the wait such an overlap would go
                // unnoticed.
                QTest::qWait(20);
                --boxes->open;
                if (!answer)
                    return int(QDialog::Rejected);
                // Found by object name, the same "Edit1" that the other gate answers name, so
                // renaming the field in the box means changing it here as well.
                dialog.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(*answer);
                return int(QDialog::Accepted);
            });
    }

private slots:
    // QTest runs this slot once, before the first test. A slot whose name ends in _data supplies
    // the rows for the test named before that ending, and the helpers above are not run as tests
    // because they are not slots.
    void initTestCase() {
        Prompts::SetUnattended(true);
        // One digest for every catalogue: each costs a deliberate moment.
        stored = MakeStoredPassword(password);
    }
    void cleanup() {
        // Runs after every data row. An answer still queued means a box the test counted on never
        // appeared, so this catches a gate that failed to ask even where the test does not look at
        // captions().
        QCOMPARE(Prompts::PendingAnswers(), 0);
        form.reset();
        cat.reset();
    }

    // Crosses the 13 ways of opening with the 4 lock cases, which makes 52 rows with names such as
    // "key +, locked, Cancel".
    void expansionGate_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<Lock>("lock");
        const struct {
            const char* name;
            Source source;
        } sources[] = {
            {"expand button", Source::ExpandButton},
            {"double-click", Source::DoubleClick},
            {"key +", Source::KeyPlus},
            {"key *", Source::KeyAsterisk},
            {"key Right", Source::KeyRight},
            {"expandAll", Source::ExpandAll},
            {"QTreeView::expandAll", Source::BaseExpandAll},
            {"setExpanded", Source::SetExpanded},
            {"selecting a node inside", Source::SelectInside},
            {"scrolling to a node inside", Source::ScrollToInside},
            {"drag over", Source::DragOver},
            {"after a drop", Source::AfterDrop},
            {"LocateInCatalogue", Source::Locate},
        };
        const struct {
            const char* name;
            Lock lock;
        } locks[] = {{"unlocked", Lock::None},
                     {"locked, right password", Lock::RightPassword},
                     {"locked, wrong password", Lock::WrongPassword},
                     {"locked, Cancel", Lock::Cancel}};
        for (const auto& s : sources)
            for (const auto& l : locks)
                QTest::addRow("%s, %s", s.name, l.name) << s.source << l.lock;
    }

    // Works out from source and lock whether a box must appear and whether the folder must end up
    // open, queues at most one answer, opens the folder in the given way and then compares. The
    // checks after the switch are shared by all the ways, so the gate cannot differ between them.
    void expansionGate() {
        QFETCH(Source, source);
        QFETCH(Lock, lock);
        cat = std::make_unique<TestCatalogue>();
        const bool locked = lock != Lock::None;
        // Folder value and Pass are set together here, so the row is consistent. Rows where the
        // two disagree are the subject of passDecidesOverFolderValue.
        const qint32 box =
            cat->addFolder(0, QStringLiteral("Box"), locked ? ikLockedFolder : ikFolder,
                           locked ? stored : QString());
        // The last argument puts the picture on the bookmark list as well. It is the only one
        // there, so the Locate case can take the front entry.
        const qint32 inner = cat->addPicture(box, QStringLiteral("inner"), "", ".x", true);
        cat->addFolder(box, QStringLiteral("sub"));
        // Lies outside Box, so the two drag cases have something to carry onto it.
        cat->addPicture(0, QStringLiteral("loose"), "", ".x");
        start();
        Node folder = node(QStringLiteral("Box"));
        Node innerNode = node(QStringLiteral("inner"));
        QTreeView* tree = form->TreeView1();
        QVERIFY(!folder->isExpanded());

        // Passing over a folder in a drag opens a folder without a lock only,
        // and never asks.
        const bool asks = locked && source != Source::DragOver;
        // With the right password, a double-click asks and opens, while a drag over the folder
        // does not ask and so leaves it shut. Without a lock all ways open it; a wrong password or
        // Cancel opens it in none.
        const bool opens = lock == Lock::None || (lock == Lock::RightPassword && asks);
        if (asks)
            answerGate(lock);

        const QRect rect = ItemRect(tree, folder);
        switch (source) {
        case Source::ExpandButton:
            // The expander is drawn in the indentation left of the item's own rectangle. Half an
            // indentation back from its left edge hits the middle of that column: with a left edge
            // of 20 and an indentation of 20, x is 10.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
            break;
        case Source::DoubleClick:
            // The view takes a double-click as a plain press unless the same row was pressed just
            // before, so the first click of the pair has to be sent too.
            QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, rect.center());
            break;
        case Source::KeyPlus:
        case Source::KeyAsterisk:
        case Source::KeyRight: {
            // The tree applies a key to its current item, so the folder must be current before the
            // key is sent.
            SetCurrent(tree, folder);
            const Qt::Key key = source == Source::KeyPlus       ? Qt::Key_Plus
                                : source == Source::KeyAsterisk ? Qt::Key_Asterisk
                                                                : Qt::Key_Right;
            QTest::keyClick(tree, key);
            break;
        }
        case Source::ExpandAll:
            form->TreeView1()->expandAll();
            break;
        case Source::BaseExpandAll:
            // QTreeView::expandAll is not virtual, so calling it through the base pointer runs
            // Qt's own code and nothing the tree's class may define under that name. The gate has
            // to hold on this path too, and processEvents lets anything left queued run before the
            // checks.
            static_cast<QTreeView*>(form->TreeView1())->expandAll();
            QCoreApplication::processEvents();
            break;
        case Source::SetExpanded:
            folder->setExpanded(true);
            break;
        case Source::SelectInside:
            form->catalogue().SelectCatalogueNode(innerNode->id());
            break;
        case Source::ScrollToInside:
            // QTreeView opens the parents of an index it scrolls to, so a mere scroll is a way
            // into the folder.
            tree->scrollTo(innerNode.index());
            break;
        case Source::DragOver:
            // The drag carries the current node, so this picks what is dragged.
            SetCurrent(tree, node(QStringLiteral("loose")));
            sendDrag(folder, false);
            break;
        case Source::AfterDrop:
            SetCurrent(tree, node(QStringLiteral("loose")));
            sendDrag(folder, true);
            // The move stands whatever the answer.
            QCOMPARE(node(QStringLiteral("loose"))->parent(), folder);
            break;
        case Source::Locate:
            // The front bookmark is inner, the only picture listed. The command also has to bring
            // the tree's tab, index 0, to the front.
            form->commands<BookmarkCommands>().LocateInCatalogue(
                form->catalogue().items().listed(ListKind::Bookmarks).front());
            QCOMPARE(form->PageControl1()->currentIndex(), 0);
            break;
        }

        // The whole list is compared, so this also shows that the gate asks once for one opening
        // and that a wrong password brings up no further message.
        QCOMPARE(captions(), asks ? QStringList{QStringLiteral("访问")} : QStringList{});
        QCOMPARE(folder->isExpanded(), opens);
        // A refused drop leaves the moved node out of sight: the folder takes
        // its place as the current node.
        if (source == Source::AfterDrop)
            QCOMPARE(form->selected(), opens ? node(QStringLiteral("loose")) : folder);
        // A node inside opens to be selected only with the folder.
        if (source == Source::SelectInside || source == Source::Locate) {
            // Compares two truth values: with the folder open, inner must be the selected node,
            // and with it shut, it must not be.
            QCOMPARE(form->selected() == innerNode, opens);
            if (opens)
                QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("inner.x"));
        }
        // Nothing of the lock changed on the way.
        QCOMPARE(row(box).folder, locked ? ikLockedFolder : ikFolder);
        // Refused or not, inner still belongs to Box.
        QCOMPARE(row(inner).pid, box);
    }

    // A password given is good for one opening only. Shutting the folder uses it up, and the next
    // opening asks again.
    void everyOpeningAsksAgain() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 outer = cat->addFolder(0, QStringLiteral("Outer"), ikLockedFolder, stored);
        const qint32 inner = cat->addFolder(outer, QStringLiteral("Inner"), ikLockedFolder,
                                            MakeStoredPassword(QStringLiteral("in")));
        cat->addPicture(inner, QStringLiteral("deep"), "", ".x");
        start();
        Node outerNode = node(QStringLiteral("Outer"));
        Node innerNode = node(QStringLiteral("Inner"));
        // Two rounds of opening and shutting must give two boxes. If the first answer were
        // remembered, the second would stay queued and captions() would list one box.
        for (int round = 0; round < 2; ++round) {
            answerGate(Lock::RightPassword);
            outerNode->setExpanded(true);
            QVERIFY(outerNode->isExpanded());
            outerNode->setExpanded(false); // collapsing is never guarded
            QVERIFY(!outerNode->isExpanded());
        }
        QCOMPARE(captions(), (QStringList{QStringLiteral("访问"), QStringLiteral("访问")}));
        // The inner lock asks on its own, with its own password.
        answerGate(Lock::RightPassword);
        outerNode->setExpanded(true);
        // The outer folder's password, given for the inner one, has to be refused.
        Answers::Passwords({password}, {"Edit1"});
        innerNode->setExpanded(true);
        QVERIFY(!innerNode->isExpanded());
        Answers::Passwords({QStringLiteral("in")}, {"Edit1"});
        innerNode->setExpanded(true);
        QVERIFY(innerNode->isExpanded());
        // expandAll asks for each locked folder top down, and a refused outer
        // one keeps what is inside it shut, unasked.
        form->TreeView1()->collapseAll();
        // Drops the three boxes of the steps above, one for Outer and two for Inner, so that only
        // those of expandAll are counted.
        Prompts::TakeShown();
        // A single answer is queued for two locked folders. Had Inner asked as well, captions()
        // below would list two boxes.
        Answers::Cancel();
        form->TreeView1()->expandAll();
        QCOMPARE(captions(), QStringList{QStringLiteral("访问")});
        QVERIFY(!outerNode->isExpanded());
        QVERIFY(!innerNode->isExpanded());
    }

    // Closing a folder over the current picture makes the folder current: its
    // note on screen, the picture pane empty, the commands acting on the
    // folder, and nothing of the picture on screen again without the password.
    void closingALockedFolderOverItsPicture_data() {
        QTest::addColumn<bool>("byKey");
        QTest::newRow("expander") << false;
        QTest::newRow("Left key") << true;
    }
    void closingALockedFolderOverItsPicture() {
        QFETCH(bool, byKey);
        cat = std::make_unique<TestCatalogue>();
        const qint32 box = cat->addFolder(0, QStringLiteral("Box"), ikLockedFolder, stored);
        // A real image, unlike the empty ones in most other tests, because the picture pane must
        // first be filled for its emptying to mean anything.
        cat->addPicture(box, QStringLiteral("inner"), Quarters::Jpeg(40, 30));
        // Sits on the bookmark list, where it is the only entry, and gives the bookmark tab
        // something of its own to show later on.
        cat->addPicture(0, QStringLiteral("loose"), Quarters::Jpeg(40, 30), ".jpg", true);
        start();
        QTreeView* tree = form->TreeView1();
        Node folder = node(QStringLiteral("Box"));
        answerGate(Lock::RightPassword);
        folder->setExpanded(true);
        QVERIFY(folder->isExpanded());
        Node picture = node(QStringLiteral("inner"));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemRect(tree, picture).center());
        QCOMPARE(form->selected(), picture);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("inner.jpg"));
        // Shows that the pane did hold the picture before the folder was shut; without this the
        // isNull check further down could pass for the wrong reason.
        QVERIFY(!form->Image1()->picture().isNull());
        QCOMPARE(captions(), QStringList{QStringLiteral("访问")});

        if (byKey) {
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_Left); // onto the folder
            QCOMPARE(CurrentNode(tree), folder);
            QTest::keyClick(tree, Qt::Key_Left); // shuts it
        } else {
            const QRect rect = ItemRect(tree, folder);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              QPoint(rect.left() - tree->indentation() / 2, rect.center().y()));
        }
        QVERIFY(!folder->isExpanded());
        // The tree's current node and the window's selected item are checked apart, since the view
        // could move on while the window still held the picture.
        QCOMPARE(CurrentNode(tree), folder);
        QCOMPARE(form->selected(), folder);
        // Losing the current place is not enough: the picture must no longer be selected in the
        // tree either.
        QVERIFY(!picture->isSelected());
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("Box"));
        QVERIFY(form->Image1()->picture().isNull());
        // Rename, delete and the rest act on the folder.
        QCOMPARE(form->current().of(ItemRole::Catalogue).id, box);
        QCOMPARE(form->current().of(ItemRole::TabInFront).id, box);

        // To the bookmark tab and back: the folder is shown again, nothing asked.
        form->PageControl1()->setCurrentIndex(1);
        // Choosing the bookmark replaces the note with "loose.jpg", so finding "Box" after the
        // return proves that the folder was shown anew and not just left standing.
        SetCurrent(form->TreeView2(), TopLevel(form->TreeView2(), 0));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("loose.jpg"));
        form->PageControl1()->setCurrentIndex(0);
        QCOMPARE(form->selected(), folder);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("Box"));
        QVERIFY(form->Image1()->picture().isNull());
        QCOMPARE(captions(), QStringList{});
        QVERIFY(!folder->isExpanded());
    }

    // '*' opens top down, one question at a time and the outer folder first;
    // a refused folder stays shut with everything below it, the rest opens,
    // and a locked folder beside it is left alone.
    void asteriskOnNestedLockedFolders() {
        // The tree is Outer with Inner and Plain inside, InnerSub inside Inner, and Sibling next
        // to Outer. Outer, Inner and Sibling are locked, each with its own password, and each
        // folder holds something, so there is something to open.
        cat = std::make_unique<TestCatalogue>();
        const QString innerPassword = QStringLiteral("in");
        const qint32 outer = cat->addFolder(0, QStringLiteral("Outer"), ikLockedFolder, stored);
        const qint32 inner = cat->addFolder(outer, QStringLiteral("Inner"), ikLockedFolder,
                                            MakeStoredPassword(innerPassword));
        cat->addPicture(cat->addFolder(inner, QStringLiteral("InnerSub")), QStringLiteral("deep"),
                        "", ".x");
        cat->addPicture(cat->addFolder(outer, QStringLiteral("Plain")), QStringLiteral("p"), "",
                        ".x");
        cat->addPicture(cat->addFolder(0, QStringLiteral("Sibling"), ikLockedFolder,
                                       MakeStoredPassword(QStringLiteral("sib"))),
                        QStringLiteral("s"), "", ".x");
        start();
        QTreeView* tree = form->TreeView1();
        SetCurrent(tree, node(QStringLiteral("Outer")));
        Prompts::TakeShown();
        // Outer's password first, then Cancel: asked the other way round, the
        // outer folder would stay shut.
        const auto boxes = std::make_shared<Boxes>();
        // Outer takes "Pw-1" and Inner gets the Cancel. In the other order Inner would refuse
        // "Pw-1", as its own password is "in", and Outer would be cancelled.
        answerGatesInTurn({password, std::nullopt}, boxes);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Asterisk);
        QTest::qWait(20); // anything the key left queued runs
        // Two boxes in all: Plain has no lock, InnerSub is never reached, and Sibling is outside
        // the folder the key was pressed on.
        QCOMPARE(captions(), (QStringList{QStringLiteral("访问"), QStringLiteral("访问")}));
        QCOMPARE(boxes->mostOpen, 1);
        QVERIFY(node(QStringLiteral("Outer"))->isExpanded());
        // Plain comes after the refused Inner, so one refusal must not end the run for the folders
        // beside it.
        QVERIFY(node(QStringLiteral("Plain"))->isExpanded());
        QVERIFY(!node(QStringLiteral("Inner"))->isExpanded());
        // InnerSub has no lock of its own and stays shut only because Inner was refused.
        QVERIFY(!node(QStringLiteral("InnerSub"))->isExpanded());
        QVERIFY(!node(QStringLiteral("Sibling"))->isExpanded());
        QCOMPARE(form->selected(), node(QStringLiteral("Outer")));
    }

    // '*' on an unlocked folder holding two locked ones asks for each in
    // turn, never with two boxes open; the one refused stays shut.
    void asteriskOnAParentOfTwoLockedFolders_data() {
        QTest::addColumn<bool>("firstGiven");
        QTest::addColumn<bool>("secondGiven");
        QTest::newRow("both given") << true << true;
        QTest::newRow("first refused") << false << true;
        QTest::newRow("second refused") << true << false;
    }
    // The two locks have different passwords, so the answers also fix the order: L1 must ask
    // before L2, or "one" would be tried on L2 and both would stay shut.
    void asteriskOnAParentOfTwoLockedFolders() {
        QFETCH(bool, firstGiven);
        QFETCH(bool, secondGiven);
        cat = std::make_unique<TestCatalogue>();
        const qint32 top = cat->addFolder(0, QStringLiteral("Top"));
        const QString first = QStringLiteral("one"), second = QStringLiteral("two");
        cat->addPicture(
            cat->addFolder(top, QStringLiteral("L1"), ikLockedFolder, MakeStoredPassword(first)),
            QStringLiteral("a"), "", ".x");
        cat->addPicture(
            cat->addFolder(top, QStringLiteral("L2"), ikLockedFolder, MakeStoredPassword(second)),
            QStringLiteral("b"), "", ".x");
        start();
        QTreeView* tree = form->TreeView1();
        SetCurrent(tree, node(QStringLiteral("Top")));
        Prompts::TakeShown();
        const auto boxes = std::make_shared<Boxes>();
        // An empty optional stands for Cancel. With "first refused" the list is Cancel, then
        // "two", so L1 stays shut and L2 must still ask and open.
        answerGatesInTurn({firstGiven ? std::optional(first) : std::nullopt,
                           secondGiven ? std::optional(second) : std::nullopt},
                          boxes);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Asterisk);
        QTest::qWait(20);
        QCOMPARE(captions(), (QStringList{QStringLiteral("访问"), QStringLiteral("访问")}));
        QCOMPARE(boxes->mostOpen, 1);
        QVERIFY(node(QStringLiteral("Top"))->isExpanded());
        QCOMPARE(node(QStringLiteral("L1"))->isExpanded(), firstGiven);
        QCOMPARE(node(QStringLiteral("L2"))->isExpanded(), secondGiven);
    }

    // One folder goes through all the steps, each starting from the lock the step before has left,
    // so they cannot be reordered or dropped singly. The lock goes from none to "a", then "b",
    // then none again, and each refused step must leave it as it was.
    void lockStates() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 id = cat->addFolder(0, QStringLiteral("F"));
        cat->addPicture(id, QStringLiteral("p"), "", ".x");
        start();
        Node folder = item(QStringLiteral("F"));
        SetCurrent(form->TreeView1(), folder);
        // Each step holds what is typed into the three fields, the message expected and the
        // password that must hold afterwards. An unlocked folder accepts only an empty old
        // password, an empty new one removes the lock, and "b" against "B" shows that the
        // confirmation is compared by letter case.
        const struct {
            const char* step;
            QString old, now, confirm;
            QString message;  // the box shown, if any
            QString password; // the lock afterwards; empty for none
        } steps[] = {
            {"something typed as the old password of an unlocked folder", "x", "a", "a",
             "Error:密码不正确!", ""},
            {"lock", "", "a", "a", "", "a"},
            {"confirmation differs", "a", "b", "B", "Warning:新密码不匹配!", "a"},
            {"both wrong: only the old password is reported", "z", "b", "c", "Error:密码不正确!",
             "a"},
            {"relock", "a", "b", "b", "", "b"},
            {"wrong old password", "a", "", "", "Error:密码不正确!", "b"},
            {"unlock", "b", "", "", "", ""},
            {"unlock again writes the row again", "", "", "", "", ""},
        };
        for (const auto& s : steps) {
            setPassword(s.old, s.now, s.confirm);
            const QStringList shown = captions();
            // The first entry is the command's own dialog, and a message, if there is one, comes
            // second.
            QCOMPARE(shown.value(0), QStringLiteral("密码设定"));
            // value(1) gives an empty string when no second box was shown, which matches the empty
            // message of the steps that succeed.
            QVERIFY2(shown.value(1) == s.message, s.step);
            const ItemRow written = row(id);
            const bool locked = !s.password.isEmpty();
            QVERIFY2(written.folder == (locked ? ikLockedFolder : ikFolder), s.step);
            // The node in the tree must carry the same kind and Pass as the row just written,
            // because the folder is used on without reloading the catalogue.
            QVERIFY2(folder->kind() == (locked ? ikLockedFolder : ikFolder), s.step);
            QVERIFY2(folder->pass() == written.pass, s.step);
            if (locked) {
                // Pass must hold a digest and never the typed text, so the password is checked
                // through PasswordMatches and not by comparing strings.
                QVERIFY2(IsDigestForm(written.pass), s.step);
                QVERIFY2(PasswordMatches(s.password, written.pass), s.step);
            } else {
                QVERIFY2(written.pass.isEmpty(), s.step);
            }
        }
        // Cancel changes nothing.
        Answers::Cancel();
        form->commands<LockCommands>().SetPassMenuClick();
        QCOMPARE(row(id).folder, ikFolder);
    }

    void lockCommandNeedsAFolder() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 id = cat->addFolder(0, QStringLiteral("F"));
        cat->addPicture(id, QStringLiteral("p"), "", ".x", true);
        start();
        // Nothing selected, then a picture: no dialog; the tree tab comes to the front.
        form->PageControl1()->setCurrentIndex(1);
        // No answer is queued for this try or for the one on the picture. The empty captions()
        // below covers both.
        form->commands<LockCommands>().SetPassMenuClick();
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        SetCurrent(form->TreeView1(), node(QStringLiteral("p")));
        form->Item("SetPassMenu")->trigger();
        QCOMPARE(captions(), QStringList{});
        // From the bookmark tab the command acts on the tree's selection.
        SetCurrent(form->TreeView1(), node(QStringLiteral("F")));
        form->PageControl1()->setCurrentIndex(1);
        Prompts::TakeShown();
        Answers::Passwords({"", "k", "k"});
        // Called directly in place of opening the context menu, so that the menu's items are
        // brought up to date before the check that this one is enabled.
        form->windowCommands().TreePopupMenuPopup();
        QVERIFY(form->Item("MLPassPMenu")->isEnabled());
        form->Item("MLPassPMenu")->trigger();
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QCOMPARE(row(id).folder, ikLockedFolder);
        QCOMPARE(item(QStringLiteral("F"))->kind(), ikLockedFolder);
    }

    // A new lock counts from the next opening: the folder stays open as it is, and only after
    // being shut does it ask.
    void lockingAnOpenFolderLeavesItOpen() {
        cat = std::make_unique<TestCatalogue>();
        cat->addPicture(cat->addFolder(0, QStringLiteral("F")), QStringLiteral("p"), "", ".x");
        start();
        Node folder = node(QStringLiteral("F"));
        folder->setExpanded(true);
        SetCurrent(form->TreeView1(), folder);
        setPassword({}, password, password);
        QVERIFY(folder->isExpanded());
        folder->setExpanded(false);
        answerGate(Lock::WrongPassword);
        folder->setExpanded(true);
        QVERIFY(!folder->isExpanded());
    }

    // Pass may also hold the password as plain text instead of a digest. The gate must still
    // accept it, and setting the lock again turns it into a digest.
    void legacyPlainPassword() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 id =
            cat->addFolder(0, QStringLiteral("Old"), ikLockedFolder, QStringLiteral("Secret"));
        cat->addPicture(id, QStringLiteral("p"), "", ".x");
        start();
        Node folder = node(QStringLiteral("Old"));
        // Compared exactly, letter case included.
        for (const char* typed : {"secret", "Secret "}) {
            // "secret" differs in letter case and "Secret " in its trailing blank, so the text
            // must be neither folded nor trimmed before it is compared.
            Answers::Passwords({QLatin1String(typed)}, {"Edit1"});
            folder->setExpanded(true);
            QVERIFY(!folder->isExpanded());
        }
        Answers::Passwords({QStringLiteral("Secret")}, {"Edit1"});
        folder->setExpanded(true);
        QVERIFY(folder->isExpanded());
        // Set again, it is stored as a digest.
        SetCurrent(form->TreeView1(), folder);
        // Old and new password are the same, so the only thing that changes is the form in which
        // it is stored.
        setPassword(QStringLiteral("Secret"), QStringLiteral("Secret"), QStringLiteral("Secret"));
        QVERIFY(IsDigestForm(row(id).pass));
        QVERIFY(PasswordMatches(QStringLiteral("Secret"), row(id).pass));
    }

    // A row's Pass decides the gate, whatever its Folder value says, and the
    // icon follows the same rule: a padlock only where the gate asks.
    void passDecidesOverFolderValue() {
        // KindOnly has the locked Folder value but an empty Pass, PassOnly the plain value with a
        // digest. The tree must show the first as an ordinary folder and the second as a locked
        // one.
        cat = std::make_unique<TestCatalogue>();
        const qint32 kindOnly =
            cat->addFolder(0, QStringLiteral("KindOnly"), ikLockedFolder, QString());
        cat->addPicture(kindOnly, QStringLiteral("a"), "", ".x", true);
        const qint32 passOnly = cat->addFolder(0, QStringLiteral("PassOnly"), ikFolder, stored);
        cat->addPicture(passOnly, QStringLiteral("b"), "", ".x", true);
        start();
        QCOMPARE(item(QStringLiteral("KindOnly"))->kind(), ikFolder);
        QCOMPARE(item(QStringLiteral("PassOnly"))->kind(), ikLockedFolder);
        node(QStringLiteral("KindOnly"))->setExpanded(true);
        QVERIFY(node(QStringLiteral("KindOnly"))->isExpanded());
        QCOMPARE(captions(), QStringList{});
        answerGate(Lock::Cancel);
        node(QStringLiteral("PassOnly"))->setExpanded(true);
        QVERIFY(!node(QStringLiteral("PassOnly"))->isExpanded());
        // Passing over it in a drag neither opens it nor asks.
        form->commands<FolderCommands>().TreeView1DragOver(
            ItemRect(form->TreeView1(), node(QStringLiteral("PassOnly"))).center());
        QVERIFY(!node(QStringLiteral("PassOnly"))->isExpanded());
        // The one box is from the cancelled opening above, so the drag has added none.
        QCOMPARE(captions(), QStringList{QStringLiteral("访问")});
        // A listed picture inside asks too.
        SetCurrent(form->TreeView2(), TopLevel(form->TreeView2(), 1));
        // Entry 1 of the bookmark list is picture b, inside PassOnly. No answer is queued for this
        // box; the check is just that it came up.
        QCOMPARE(captions(), QStringList{QStringLiteral("访问")});
        // The old password of the lock command is the row's Pass.
        SetCurrent(form->TreeView1(), node(QStringLiteral("KindOnly")));
        // An empty old password is accepted although the row's Folder value says locked, because
        // Pass is empty. The empty new password then has the row written as a plain folder, which
        // puts the stored Folder value right.
        setPassword({}, {}, {});
        QCOMPARE(row(kindOnly).folder, ikFolder);
        QCOMPARE(item(QStringLiteral("KindOnly"))->kind(), ikFolder);
    }

    void failedRowWriteKeepsTheLockItHad() {
        cat = std::make_unique<TestCatalogue>();
        const qint32 id = cat->addFolder(0, QStringLiteral("F"));
        start();
        Node folder = item(QStringLiteral("F"));
        SetCurrent(form->TreeView1(), folder);
        // Removes the row behind the window's back. The node is still in the tree, but the lock
        // command finds no row to write to.
        Statement(cat->db(), "DELETE FROM PData WHERE ID = ?").bind(1, id).run();
        Answers::Passwords({"", "a", "a"});
        form->Item("SetPassMenu")->trigger();
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        // The password dialog comes first, then the message about the failed write, whose text
        // must name the id of the row.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY(shown.last().text.contains(QString::number(id)));
        // The node may take on the new lock only after its row has been written. Changed any
        // earlier, it would now hold a Pass that the database does not have.
        QVERIFY(folder->pass().isEmpty());
        QCOMPARE(folder->kind(), ikFolder);
    }
};

// Supplies a main with a QApplication, which the widgets need, and runs the slots of the class. As
// a class with Q_OBJECT is defined in this .cpp, the moc output has to be included at its end.
QTEST_MAIN(FolderLocksTest)
#include "test_folder_locks.moc"
