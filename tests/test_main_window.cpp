// The main window: tabs and the left column, the view menu, the context
// menus' enabling, keys and mouse of the catalogue tree, the status bar, the About box.
#include "catalogue/CatalogueItems.h"
#include "picture/BmpCodec.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/About.h"
#include "ui/Catalogue.h"
#include "ui/CurrentItem.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/WindowCommands.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

// Records the addresses the About box asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    // Kept in the order of the requests, so a copy taken between two clicks tells which link asked
    // for which address.
    QList<QUrl> opened;
public slots:
    // A slot, because QDesktopServices calls its handler by method name through the meta-object
    // system; the "open" given to setUrlHandler must match this name.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs init and cleanup around each test function and each data row, so every test starts
// from a fresh catalogue and window and may change both freely. Some tests send real mouse and key
// events, where it matters which widget receives them; others call the window's command methods
// directly and look at the state that results.
class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Opened on the path that cat gives, so it is made after cat and let go before it. Being
    // declared second, it is also destroyed first.
    std::unique_ptr<MainWindow> form;
    qint32 folderId = 0;
    qint32 pictureId = 0;

    // The nodes are looked up anew on each call rather than kept. The rows rest on the order in
    // init: "folder" is the first top-level node, "second" the next, and the picture is the first
    // child of "folder".
    Node folderNode() { return TopLevel(form->TreeView1(), 0); }
    Node pictureNode() { return folderNode()->child(0); }
    // Relies on the picture of init standing first in the second tree.
    Node bookmarkNode() { return TopLevel(form->TreeView2(), 0); }
    // Goes straight to the tab bar. On the tab in front this toggles the column, on another it
    // switches; with tab 0 in front after init, clickTab(0) is therefore how a test collapses the
    // column.
    void clickTab(int tab) {
        QTabBar* bar = form->PageControl1()->pageTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    bool enabled(const char* name) { return form->Item(name)->isEnabled(); }
    // A press and release at a point of a control as the window system
    // delivers it: to whatever widget lies there.
    void clickAt(QWidget* control, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        // The event goes to the native window, so Qt's own hit test picks the receiver. Sent to
        // the widget itself, it would arrive even if something else lay over that point.
        QWidget* window = control->window();
        QTest::mouseClick(window->windowHandle(), button, {}, control->mapTo(window, at));
        // Lets layouts posted by the click settle before the caller measures widths.
        QCoreApplication::processEvents();
    }
    int columnWidth() { return form->windowCommands().LeftColumnWidth(); }

private slots:
    // Nobody is there to answer a box. Tests supply the answers through AnswerNext and read what
    // was shown from TakeShown.
    void initTestCase() { Prompts::SetUnattended(true); }

    // Leaves two top-level folders and one picture, the figures the status bar test expects, with
    // nothing selected and the catalogue tab in front.
    void init() {
        cat = std::make_unique<TestCatalogue>();
        folderId = cat->addFolder(0, QStringLiteral("folder"));
        // The bytes are no image. The tests that use this node need it listed and selected, not
        // decoded.
        pictureId = cat->addPicture(folderId, QStringLiteral("pic"), "not shown",
                                    QStringLiteral(".x"), true);
        cat->addFolder(0, QStringLiteral("second"));
        // Comes after all the additions, so the window finds the complete catalogue when it
        // starts.
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        // Taking the record also empties it, so a test that counts boxes later sees those of its
        // own actions.
        Prompts::TakeShown();
    }
    // The reverse of init: the window goes while the catalogue it was opened on still exists.
    void cleanup() {
        form.reset();
        cat.reset();
    }

    // The state straight after start, before any input. Other tests build on these figures, above
    // all the open column's width of 185 and tab 0 in front.
    void layout() {
        QCOMPARE(form->form().windowTitle(), QStringLiteral("Vorlamo"));
        QCOMPARE(form->form().size(), QSize(761, 530));
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Item("VFmenu")->isChecked());
        QVERIFY(form->Item("ShowNoteMenu")->isChecked());
        // The line break sets the two characters one below the other, which gives an upright
        // caption.
        QCOMPARE(form->Label3()->text(), QStringLiteral("备\n注"));
        QCOMPARE(form->Image1()->size(), QSize(105, 105));
        QVERIFY(form->Image2()->isHidden());
        // Tooltips on the tool bar, but not on the add button.
        auto* add = form->form().findChild<QToolButton*>(QStringLiteral("ToolButton1"));
        auto* zoom = form->form().findChild<QToolButton*>(QStringLiteral("ToolButton5"));
        QCOMPARE(add->text(), QStringLiteral("添加"));
        QVERIFY(add->toolTip().isEmpty());
        QCOMPARE(add->statusTip(), QStringLiteral("添加图片"));
        QCOMPARE(zoom->toolTip(), QStringLiteral("放大"));
        QCOMPARE(form->Item("CopyMenu")->shortcut(), QKeySequence(QStringLiteral("Ctrl+C")));
        QCOMPARE(form->Item("PassMenu")->text(), QStringLiteral("密码设定(&S)..."));
        QCOMPARE(form->Item("N19")->statusTip(), QStringLiteral("拉伸"));
    }

    void statusBar() {
        QCOMPARE(form->statusPanel(StatusPanel::FoldersLabel)->text(), QStringLiteral("目录数:"));
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("2"));
        QCOMPARE(form->statusPanel(StatusPanel::PicturesLabel)->text(),
                 QStringLiteral("共有图片:"));
        QCOMPARE(form->statusPanel(StatusPanel::Pictures)->text(), QStringLiteral("1"));
        // Once at the starting width and once wider: the number panels must keep their widths, and
        // the hint panel must take up the difference.
        for (const int width : {761, 900}) {
            form->form().resize(width, 530);
            QCoreApplication::processEvents();
            // The fixed texts show whole: their panels are 50 wide or what the font needs.
            int others = 0;
            for (const StatusPanel which :
                 {StatusPanel::FoldersLabel, StatusPanel::PicturesLabel}) {
                QLabel* label = form->statusPanel(which);
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
                QVERIFY(label->width() >= 50);
                // An upper bound as well, so a panel cannot just be made generously wide. A text
                // needing 40 gives max(50, 44), so the panel must be exactly 50; one needing 56
                // allows 56 to 60.
                QVERIFY(label->width() <= std::max(50, label->sizeHint().width() + 4));
                others += label->width();
            }
            QCOMPARE(form->statusPanel(StatusPanel::Folders)->width(), 60);
            QCOMPARE(form->statusPanel(StatusPanel::Pictures)->width(), 80);
            // The hint panel gets what the rest leave over. The 140 is the 60 and 80 of the two
            // number panels checked above; the label widths are summed in the loop because they
            // depend on the font.
            QCOMPARE(form->statusPanel(StatusPanel::Hint)->width(),
                     form->form().statusBar()->width() - others - 140 -
                         StatusPanels::ZoomPanelWidth);
        }
    }

    void hints() {
        // A highlighted menu item's hint.
        form->Item("PassMenu")->showStatusText(&form->form());
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("密码设定及修改"));
        // A control without a hint shows the nearest enclosing one's.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        // A made-up enter event stands in for the pointer. The picture control has no hint of its
        // own, so the search upwards ends at the window's "Vorlamo".
        QCoreApplication::sendEvent(form->Image1(), &enter);
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("Vorlamo"));
        // Sent to the viewport, since that is the widget the pointer enters in a scrolling view;
        // the hint shown is again found by going outwards.
        QCoreApplication::sendEvent(form->TreeView1()->viewport(), &enter);
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("目录"));
    }

    // The column toggles between 185 when open and 20 when collapsed, and the third click leaves
    // it collapsed for the second half of the test.
    void clickingTheActiveTabCollapsesAndOpens() {
        clickTab(0);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        clickTab(0);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        clickTab(0);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        // Another tab while collapsed: switches and opens in one click.
        clickTab(1);
        QCOMPARE(form->PageControl1()->currentIndex(), 1);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        QVERIFY(form->Item("BMarkMenu")->isChecked());
        // The click changed the tab and was also a press on the strip, which clears the flag
        // again. Were it left set, the next press on this tab would be spent on clearing it
        // instead of collapsing the column.
        QVERIFY(!form->windowCommands().TabJustChanged);
    }

    void keyboardTabChangeLeavesTheNextPressToClear() {
        // No mouse press belongs to this change, so nothing clears the flag that it sets.
        form->PageControl1()->setCurrentIndex(2); // as the keyboard does it
        QVERIFY(form->windowCommands().TabJustChanged);
        QVERIFY(form->Item("SearchMenu")->isChecked());
        clickTab(2);
        QVERIFY(!form->windowCommands().TabJustChanged);
        // Still open: the press landed on the tab in front, but it used up the flag instead of
        // collapsing the column to 20.
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
    }

    // The note and picture panes follow the list in front. No search has been run, so the search
    // tab has nothing selected and both must become empty, while the catalogue keeps its own
    // selection for the way back.
    void switchingToATabWithoutSelectionEmptiesThePanes() {
        form->select(folderNode());
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        clickTab(2);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        QVERIFY(form->Image1()->picture().isNull());
        // Back on the catalogue, its selection is shown again.
        clickTab(0);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
    }

    void viewMenuOpensButDoesNotResizeTheSearchBox() {
        // Collapses the column first, so that the menu command has both to switch the tab and to
        // open the column.
        clickTab(0);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        // Taken while the column is 20 wide. After the menu command it must be the same number
        // although the column has grown to 185.
        const int editWidth = form->Edit1()->width();
        form->trigger("SearchMenu");
        QCOMPARE(form->PageControl1()->currentIndex(), 2);
        QVERIFY(form->Item("SearchMenu")->isChecked());
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        QCOMPARE(form->Edit1()->width(), editWidth);
        // The menu switches the tab without leaving the flag behind, so the next press on the
        // search tab collapses the column as usual.
        QVERIFY(!form->windowCommands().TabJustChanged);
        // A user's tab change does resize it.
        form->PageControl1()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        // The search box is kept 5 narrower than its panel; the same rule is checked after
        // dragging the splitter.
        QCOMPARE(form->Edit1()->width(), form->Panel4()->width() - 5);
    }

    // Presses that must leave the catalogue selection as it is, through the
    // viewport as a mouse gives them.
    void selectionSurvivesPressesThatSelectNothing_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("where"); // "empty", "selected" or "other"
        QTest::newRow("left on empty space") << int(Qt::LeftButton) << 0 << "empty";
        QTest::newRow("right on empty space") << int(Qt::RightButton) << 0 << "empty";
        // Ctrl with the left button would normally take a selected row out of the selection, which
        // makes this the row where the tree's standard behaviour has to be held back.
        QTest::newRow("ctrl+left on the selected node")
            << int(Qt::LeftButton) << int(Qt::ControlModifier) << "selected";
        QTest::newRow("middle on another node") << int(Qt::MiddleButton) << 0 << "other";
        QTest::newRow("middle on empty space") << int(Qt::MiddleButton) << 0 << "empty";
    }
    void selectionSurvivesPressesThatSelectNothing() {
        QFETCH(int, button);
        QFETCH(int, modifiers);
        QFETCH(QString, where);
        QTreeView* tree = form->TreeView1();
        QWidget* viewport = tree->viewport();
        // The starting selection is made with a real click, so the view is in the same state as
        // after a user's press.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, ItemRect(tree, folderNode()).center());
        QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList{folderNode().index()});
        // The "empty" point lies 3 pixels above the lower edge, far below the few rows; "other" is
        // the middle of the second top-level node.
        const QPoint at =
            where == QLatin1String("empty") ? QPoint(viewport->width() / 2, viewport->height() - 3)
            : where == QLatin1String("selected") ? ItemRect(tree, folderNode()).center()
                                                 : ItemRect(tree, TopLevel(tree, 1)).center();
        // Checks the point itself: if a taller row or a smaller window put a node there, the test
        // fails here instead of testing the wrong case.
        QVERIFY(where != QLatin1String("empty") || !NodeAt(tree, at));
        QTest::mouseClick(viewport, Qt::MouseButton(button), Qt::KeyboardModifiers(modifiers), at);
        QCoreApplication::processEvents();
        // A right click opens this menu, and an open popup would catch later mouse input. Hiding
        // it after the other buttons changes nothing.
        form->TreePopupMenu()->hide();
        // Selection and current item are separate things in Qt and can drift apart: a row can be
        // deselected and still be current. So both are checked, and then what the window itself
        // takes as selected.
        QCOMPARE(tree->selectionModel()->selectedIndexes(), QModelIndexList{folderNode().index()});
        QCOMPARE(CurrentNode(tree), folderNode());
        QCOMPARE(form->selected(), folderNode());
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        // The commands still find their item.
        form->windowCommands().TreePopupMenuPopup();
        QVERIFY(enabled("DelPopupMenu"));
    }

    // Collapsed, the column is a 20-pixel strip: a press anywhere in it opens it.
    void collapsedStripOpensFromAnyPress() {
        QWidget* column = form->control<QWidget>("Panel1");
        QTabBar* bar = form->PageControl1()->pageTabBar();
        // The strip is narrower than the tabs, so scroll arrows would appear in it and take
        // presses meant to open the column.
        QVERIFY(!bar->usesScrollButtons());
        int presses = 0;
        // The x values include 0 and 19, the first and last pixel columns of the strip. The y
        // values run from the tabs through the page below them to 2 pixels above the lower edge.
        for (const int x : {0, 4, 9, 14, 19}) {
            for (const int y : {2, bar->height() / 2, bar->height() + 3, 150, column->height() - 30,
                                column->height() - 2}) {
                // The column is open at the start of each round, 185 wide after the round before,
                // so this click on the front tab collapses it again.
                clickTab(0);
                QCOMPARE(columnWidth(), 20);
                QCOMPARE(column->width(), 20);
                clickAt(column, QPoint(x, y));
                QVERIFY2(columnWidth() == 185, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
                ++presses;
            }
        }
        // 5 x values times 6 y values; shows that the loops really covered the whole strip.
        QCOMPARE(presses, 30);
        // Opening by such a press must not also switch the tab, whichever tab happened to lie
        // under the point.
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
    }

    // Open, the empty part of the tab row right of the tabs counts as the tab
    // strip; the tabs stand whole, without scroll arrows.
    void emptyTabRowCountsAsTheStrip() {
        TPageControl* tabs = form->PageControl1();
        QTabBar* bar = tabs->pageTabBar();
        for (int i = 0; i < bar->count(); ++i) {
            const QRect tab = bar->tabRect(i);
            // QRect::right() is the last pixel inside the rectangle, so less than the width means
            // that the tab ends within the control.
            QVERIFY(tab.right() < tabs->width());
            QVERIFY(tab.width() > bar->fontMetrics().horizontalAdvance(bar->tabText(i)));
        }
        for (QToolButton* arrow : bar->findChildren<QToolButton*>())
            QVERIFY(!arrow->isVisible());
        // The point is 10 pixels past the last tab at the height of its middle. It is checked to
        // be inside the control before the click, since beyond it the press would reach some other
        // widget.
        const QRect last = bar->tabRect(bar->count() - 1);
        const QPoint rightOfTabs = bar->mapTo(tabs, QPoint(last.right() + 10, last.center().y()));
        QVERIFY(rightOfTabs.x() < tabs->width());
        clickAt(tabs, rightOfTabs);
        QCOMPARE(columnWidth(), 20);
        // The column is collapsed now and the old point lies outside it, so the opening press goes
        // to x = 10, inside the 20-pixel strip, at the same height.
        clickAt(tabs, QPoint(10, rightOfTabs.y()));
        QCOMPARE(columnWidth(), 185);
        // A press on the catalogue page itself does nothing to the open column.
        clickAt(form->TreeView1()->viewport(), QPoint(40, 150));
        QCOMPARE(columnWidth(), 185);
    }

    // The search box takes its width from the search page as laid out in the
    // column, whichever page is in front.
    void searchBoxFollowsTheStrip() {
        // Handle 1 is the one between the two sides; QSplitter's handle 0 stands before the first
        // widget and is hidden. The grip point is kept through press, move and release, so moving
        // by 60 widens the column by exactly 60, from 185 to 245.
        QSplitterHandle* handle = form->Splitter1()->handle(1);
        const QPoint grip(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, grip);
        QTest::mouseMove(handle, grip + QPoint(60, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, grip + QPoint(60, 0));
        QCOMPARE(columnWidth(), 245);
        // Read while the catalogue page is still in front, so the box must already have been
        // resized by the drag and not by the page being shown.
        const int afterDrag = form->Edit1()->width();
        form->trigger("SearchMenu"); // does not resize it: the width is shown as it was set
        QCoreApplication::processEvents();
        QCOMPARE(form->Edit1()->width(), afterDrag);
        QCOMPARE(afterDrag, form->Panel4()->width() - 5);
        // Could not hold in a 185-wide column, so the panel really was laid out at 245 and the
        // comparison above did not match two stale widths.
        QVERIFY(form->Panel4()->width() > 200);

        form->trigger("VFmenu");
        // QSplitter::setSizes moves the sides without emitting splitterMoved, so the handler is
        // called by hand, here and in splitterLimits.
        form->Splitter1()->setSizes({185, 571});
        form->windowCommands().Splitter1Moved();
        // Two switches by mouse, as a user makes them. Unlike the menu command, these resize the
        // box, which must shrink back with the column.
        clickTab(1);
        clickTab(2);
        QCoreApplication::processEvents();
        QCOMPARE(form->Edit1()->width(), form->Panel4()->width() - 5);
        QVERIFY(form->Panel4()->width() > 150 && form->Panel4()->width() <= 185);
    }

    void splitterLimits() {
        form->Splitter1()->setSizes({700, 56});
        form->windowCommands().Splitter1Moved();
        // The right side was asked to be 56 wide and is put back to 200, so the column cannot push
        // it away.
        QCOMPARE(form->Splitter1()->sizes().value(1), 200);
        QCOMPARE(form->Edit1()->width(), form->Panel4()->width() - 5);
        // Narrow columns snap to the strip of 20, from above it (50 and 30) as well as from below
        // (5).
        for (const int narrow : {50, 30, 5}) {
            form->Splitter1()->setSizes({narrow, 800});
            form->windowCommands().Splitter1Moved();
            QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        }
    }

    // Two ways of bringing the catalogue tab forward are told apart: MakeCatalogueTabActive
    // changes the page and nothing else, while ActivateCatalogueTab also shows the selection,
    // provided that it had to switch.
    void activateCatalogueTabShowsOnlyWhenItSwitches() {
        form->select(folderNode());
        clickTab(2);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        form->current()
            .MakeCatalogueTabActive(); // as rename does it: the pane keeps what it showed
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        // The menu's check mark still names the search tab, which shows that the usual handling of
        // a tab change did not run.
        QVERIFY(form->Item("SearchMenu")->isChecked());
        // Back to the search tab, so that the next call has a switch to make.
        form->trigger("SearchMenu");
        form->current().ActivateCatalogueTab(); // as copy does it: the selection is shown
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        // Emptied by hand as a probe: had the next call shown the selection again, "folder" would
        // be back in the pane.
        form->Memo1()->clear();
        form->current().ActivateCatalogueTab(); // already in front: nothing happens
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
    }

    void treeContextMenuEnabling_data() {
        QTest::addColumn<int>("selection"); // 0 none, 1 picture, 2 folder
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("none") << 0 << QList<bool>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        // The flags follow the order of the items array in the test. Entries 1 to 4, from
        // NewSpMenu to ImportPMenu, need a folder; 5 and 6, SaveASPMenu and BMPMenu, need a
        // picture; entry 0 and the last three accept either.
        QTest::newRow("picture") << 1 << QList<bool>{1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        QTest::newRow("folder") << 2 << QList<bool>{1, 1, 1, 1, 1, 0, 0, 1, 1, 1};
    }
    void treeContextMenuEnabling() {
        QFETCH(int, selection);
        QFETCH(QList<bool>, expected);
        // For 0 nothing is called: the window has no selection after init.
        if (selection)
            form->select(selection == 1 ? pictureNode() : folderNode());
        // Does the enabling that goes with opening the menu, without putting a popup on the
        // screen.
        form->windowCommands().TreePopupMenuPopup();
        const char* const items[] = {
            "NewMLPopupMenu", "NewSpMenu", "MLPassPMenu",  "AddPicPMenu", "ImportPMenu",
            "SaveASPMenu",    "BMPMenu",   "DelPopupMenu", "ReNPMenu",    "NotePopupMenu"};
        for (int i = 0; i < 10; ++i)
            QVERIFY2(enabled(items[i]) == expected[i], items[i]);
        // Checked apart from the table because it does not depend on the kind of node: any
        // selection enables it.
        QCOMPARE(enabled("N47"), selection != 0);
        // The menu bar still offers a new root folder.
        QVERIFY(enabled("PFolderMenu"));
    }

    void imageContextMenuEnabling() {
        // True when each action of the menu has the given state, so one that differs is enough to
        // fail the check.
        const auto all = [&](bool state) {
            for (QAction* action : form->ImagePopupMenu()->actions())
                if (action->isEnabled() != state)
                    return false;
            return true;
        };
        form->windowCommands().ImagePopupMenuPopup();
        QVERIFY(all(false)); // nothing selected anywhere, paste included
        form->select(folderNode());
        form->windowCommands().ImagePopupMenuPopup();
        QVERIFY(all(false));
        // A selected bookmark enables it even with a folder selected in front.
        SetCurrent(form->TreeView2(), bookmarkNode());
        form->windowCommands().ImagePopupMenuPopup();
        QVERIFY(all(true));
        // The bookmark is let go first; otherwise it would keep the menu enabled and hide whether
        // the picture in the catalogue does so by itself.
        SetCurrent(form->TreeView2(), {});
        form->select(pictureNode());
        form->windowCommands().ImagePopupMenuPopup();
        QVERIFY(all(true));
    }

    // The return value says whether a command took the key. False leaves it to the tree, which
    // must happen for F2 and Delete when there is no node to act on, and for the arrow keys even
    // when there is one.
    void treeKeysNeedASelection() {
        QVERIFY(!form->selected());
        QVERIFY(!form->windowCommands().TreeView1KeyDown(Qt::Key_F2));
        QVERIFY(!form->windowCommands().TreeView1KeyDown(Qt::Key_Delete));
        form->select(folderNode());
        QVERIFY(form->windowCommands().TreeView1KeyDown(Qt::Key_F2));
        QVERIFY(form->windowCommands().TreeView1KeyDown(Qt::Key_Delete));
        QVERIFY(!form->windowCommands().TreeView1KeyDown(
            Qt::Key_Down)); // the tree's own keys stay its own
    }

    void rightClickSelectsTheNode() {
        QTreeView* tree = form->TreeView1();
        const QPoint second = ItemRect(tree, TopLevel(tree, 1)).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, second);
        QCOMPARE(CurrentNode(tree), TopLevel(tree, 1));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("second"));
        // Closed before the next click, which an open popup would otherwise receive in place of
        // the tree.
        form->TreePopupMenu()->hide();
        // Over empty space nothing changes.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                          QPoint(5, tree->viewport()->height() - 3));
        QCOMPARE(CurrentNode(tree), TopLevel(tree, 1));
        form->TreePopupMenu()->hide();
    }

    // Both links stand whole inside the panel, apart; a click at the centre of
    // each opens its own address.
    void aboutBox() {
        UrlRecorder recorder;
        // Both kinds of address go to the recorder, so the clicks start neither a browser nor a
        // mail program.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
        bool checked = false;
        QList<QUrl> afterWeb;
        // Set up before the command is triggered: the function runs in place of a user once the
        // box comes up, and its return value serves as the dialog's result.
        Prompts::AnswerNext([&](QDialog& dialog) {
            auto& box = static_cast<TAboutBox&>(dialog);
            dialog.show();
            // The clicks below go through the native window, so it has to be on the screen first.
            // Giving up here leaves checked false, and the test fails after the command returns.
            if (!QTest::qWaitForWindowExposed(&dialog))
                return int(QDialog::Rejected);
            const QRect panel = box.Panel1->contentsRect();
            const QRect web = box.Label3->geometry();
            const QRect mail = box.lbl1->geometry();
            // Collected in one bool and verified outside, because QVERIFY returns without a value
            // and so cannot stand in a function that returns int.
            checked = box.windowTitle() == QStringLiteral("Vorlamo") &&
                      box.size() == QSize(314, 217) &&
                      box.Version->text() == QStringLiteral("版本 1.0") &&
                      box.lbl2->text() == QStringLiteral("程序设计：Quellmar") &&
                      !web.intersects(mail) && panel.contains(web) && panel.contains(mail) &&
                      web.width() >= box.Label3->sizeHint().width() &&
                      mail.width() >= box.lbl1->sizeHint().width() &&
                      box.Label3->text().endsWith(QLatin1String("vorlamo.example.org")) &&
                      box.lbl1->text().endsWith(QLatin1String("@vorlamo.example.org"));
            clickAt(box.Label3, box.Label3->rect().center());
            // A copy between the clicks: it must hold the web address alone, which proves that the
            // first click did not open the mail link too.
            afterWeb = recorder.opened;
            clickAt(box.lbl1, box.lbl1->rect().center());
            return int(QDialog::Accepted);
        });
        form->trigger("AboutMenu");
        QVERIFY(checked);
        QCOMPARE(afterWeb, QList<QUrl>{QUrl(QStringLiteral("https://vorlamo.example.org"))});
        QCOMPARE(recorder.opened,
                 (QList<QUrl>{QUrl(QStringLiteral("https://vorlamo.example.org")),
                              QUrl(QStringLiteral("mailto:quellmar@vorlamo.example.org"))}));
        // The handlers hold for the whole program, so they are taken out again for the tests that
        // follow.
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    // A menu that closes while the pointer rests on a control leaves that
    // control's hint in the status bar.
    void hintAfterAMenuCloses() {
        // The zoom item is enabled, and so can be the menu's active item, only
        // while a picture is selected.
        form->select(pictureNode());
        QWidget* viewport = form->TreeView1()->viewport();
        // The real pointer is put over the tree, because the hint after closing depends on what
        // lies under it. The next line makes sure that nothing covers that spot.
        QCursor::setPos(viewport->mapToGlobal(QPoint(40, 150)));
        QCOMPARE(QApplication::widgetAt(QCursor::pos()), viewport);
        QMenu* menu = form->ImagePopupMenu();
        // popup returns at once, where exec would wait for a choice, so the test can go on and
        // work the open menu.
        menu->popup(form->ScrollBox1()->mapToGlobal(QPoint(10, 10)));
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // Highlights the item as pointing at it would, without triggering it; that replaces the
        // hint in the status bar.
        menu->setActiveAction(form->Item("N34"));
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("放大"));
        menu->hide();
        // Tried repeatedly, since the control's hint may come back only after further events have
        // been handled.
        QTRY_COMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("目录"));
    }

    void windowIcon() {
        const QIcon icon = form->form().windowIcon();
        QVERIFY(!icon.isNull());
        for (const int size : {16, 32, 48}) {
            const QImage image = icon.pixmap(size).toImage();
            QCOMPARE(image.size(), QSize(size, size));
            int opaque = 0;
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x)
                    opaque += qAlpha(image.pixel(x, y)) == 255;
            // An empty or nearly transparent icon fails. At size 16, 256 / 3 is 85 in whole
            // numbers, so at least 86 pixels must be fully opaque.
            QVERIFY2(opaque > size * size / 3, qPrintable(QString::number(size)));
        }
    }

    // The panels sit side by side, each whole, the zoom panel running to the right edge.
    void statusPanelsDoNotOverlap() {
        for (const int width : {761, 900}) {
            form->form().resize(width, 530);
            QCoreApplication::processEvents();
            QStatusBar* bar = form->form().statusBar();
            // Holds the last pixel column taken so far; -1 lets the first panel begin at 0.
            int left = -1;
            // The order matters: it is the order from left to right, and each panel is compared
            // with the one before it.
            for (const StatusPanel which :
                 {StatusPanel::Hint, StatusPanel::FoldersLabel, StatusPanel::Folders,
                  StatusPanel::PicturesLabel, StatusPanel::Pictures, StatusPanel::Zoom}) {
                QLabel* panel = form->statusPanel(which);
                const QRect r(panel->mapTo(bar, QPoint(0, 0)), panel->size());
                // left is the previous panel's last pixel, so strictly greater means that not even
                // one column is shared.
                QVERIFY2(r.left() > left, qPrintable(panel->objectName()));
                QVERIFY2(r.right() < bar->width(), qPrintable(panel->objectName()));
                left = r.right();
            }
            QCOMPARE(form->statusPanel(StatusPanel::Pictures)->width(), 80);
            // After the loop left is the zoom panel's last pixel, which has to be the last one of
            // the bar.
            QCOMPARE(left, bar->width() - 1);
        }
    }

    void toolBarIs38High() {
        auto* bar = form->control<QToolBar>("ToolBar1");
        QCOMPARE(bar->height(), 38);
        for (QToolButton* button : bar->findChildren<QToolButton*>()) {
            // A tool bar also has a button of its own for items that do not fit. It is hidden
            // while all of them do, and its size says nothing.
            if (!button->isVisible())
                continue;
            QCOMPARE(button->size(), QSize(46, 36));
            QVERIFY(bar->rect().contains(button->geometry()));
        }
    }

    // Lines join the nodes of a level: beside a last node without children
    // there is still a line, where a bare indentation would be blank.
    void treeShowsBranchLines() {
        QTreeView* tree = form->TreeView1();
        const QRect item = ItemRect(tree, TopLevel(tree, 1));
        // Makes sure that there is an indentation at all, at least 19 wide, for a line to stand
        // in.
        QVERIFY(item.left() >= 19);
        const QImage shot = tree->viewport()->grab().toImage();
        const QRgb base = tree->palette().color(QPalette::Base).rgb();
        int drawn = 0;
        // Counts the pixels left of the node, over the height of its row, that differ from the
        // list's background colour.
        for (int y = item.top(); y <= item.bottom(); ++y)
            for (int x = 0; x < item.left(); ++x)
                drawn += shot.pixel(x, y) != base;
        // A line coming down from the node above to the middle of the row covers about half its
        // height: a row 20 high needs 10 pixels drawn.
        QVERIFY2(drawn >= item.height() / 2, qPrintable(QString::number(drawn)));
    }

    // The toolkit's file dialogs speak Chinese; the program's own boxes keep
    // their English captions and buttons.
    void toolkitDialogsInChinese() {
        // One character from the block of common Chinese characters is enough, so a translated
        // text with a Latin shortcut letter in it still counts.
        const auto chinese = [](const QString& text) {
            for (const QChar c : text)
                if (c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF)
                    return true;
            return false;
        };
        form->select(folderNode());
        QStringList texts;
        Prompts::AnswerNext([&](QDialog& dialog) {
            // These are the object names inside Qt's own file dialog, so the lookup depends on
            // that dialog being used and not the desktop's.
            for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                texts << dialog.findChild<QLabel*>(QLatin1String(name))->text();
            auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
            texts << buttons->button(QDialogButtonBox::Open)->text()
                  << buttons->button(QDialogButtonBox::Cancel)->text();
            // The dialog is refused, so no picture is added; its texts have been read by then.
            return int(QDialog::Rejected);
        });
        form->trigger("AddPicMenu");
        // Three labels and two buttons. Without this check the loop below would pass on an empty
        // list if the dialog had never come up.
        QCOMPARE(texts.size(), 5);
        for (const QString& text : texts)
            QVERIFY2(chinese(text), qPrintable(text));

        const struct {
            Prompts::BoxKind kind;
            const char* caption;
            QStringList buttons;
        } boxes[] = {{Prompts::BoxKind::Warning, "Warning", {"OK"}},
                     {Prompts::BoxKind::Error, "Error", {"OK"}},
                     {Prompts::BoxKind::Information, "Information", {"OK"}},
                     {Prompts::BoxKind::Confirm, "Confirm", {"&Yes", "&No"}}};
        const auto buttonTexts = [](QDialog& dialog) {
            QStringList names;
            for (QAbstractButton* button :
                 dialog.findChild<QDialogButtonBox*>()->findChildren<QAbstractButton*>())
                names << button->text();
            // The order of the buttons differs between desktop styles, so both this list and the
            // expected one are sorted and the comparison is about the texts alone.
            names.sort();
            return names;
        };
        for (const auto& box : boxes) {
            QStringList shown;
            Prompts::AnswerNext([&](QDialog& dialog) {
                shown = buttonTexts(dialog);
                // The same answer is given to each kind, also to the question, because nothing
                // here looks at the result.
                return int(QMessageBox::Ok);
            });
            Prompts::Box(&form->form(), box.kind, QStringLiteral("文字"));
            // The caption is read from the record of shown boxes, the button texts from the dialog
            // itself.
            QCOMPARE(Prompts::TakeShown().last().caption, QLatin1String(box.caption));
            QStringList expected = box.buttons;
            expected.sort();
            QCOMPARE(shown, expected);
        }
        QStringList shown;
        Prompts::AnswerNext([&](QDialog& dialog) {
            shown = buttonTexts(dialog);
            return int(QDialog::Rejected);
        });
        Prompts::TextPrompt(&form->form(), QStringLiteral("新建"),
                            QStringLiteral("根目录名称：："));
        QCOMPARE(shown, (QStringList{"Cancel", "OK"}));
        Prompts::AnswerNext([&](QDialog& dialog) {
            shown = buttonTexts(dialog);
            return int(QMessageBox::Ok);
        });
        Prompts::ErrorBox(&form->form(), QStringLiteral("出错"));
        QCOMPARE(shown, QStringList{"OK"});
    }

    // Yes stands left of No and Enter answers Yes, whatever order the
    // desktop's style gives a dialog's buttons; the prompt's OK stands first too.
    void questionsPutYesFirst_data() {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("layout"); // the style's own button order, -1 for its default
        QTest::newRow("Fusion") << "Fusion" << -1;
        QTest::newRow("Windows") << "Windows" << -1;
        // These three rows keep the look of Fusion and force another button order, so the orders
        // of other desktops are tested on any machine.
        QTest::newRow("GNOME order") << "Fusion" << int(QDialogButtonBox::GnomeLayout);
        QTest::newRow("macOS order") << "Fusion" << int(QDialogButtonBox::MacLayout);
        QTest::newRow("KDE order") << "Fusion" << int(QDialogButtonBox::KdeLayout);
    }
    void questionsPutYesFirst() {
        QFETCH(QString, style);
        QFETCH(int, layout);
        // Passes everything on to the base style except the question of how dialog buttons are
        // ordered, and that too when the layout is -1.
        class ButtonOrder : public QProxyStyle {
        public:
            ButtonOrder(QStyle* base, int layout) : QProxyStyle(base), layout_(layout) {}
            int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const override {
                if (hint == SH_DialogButtonLayout && layout_ >= 0)
                    return layout_;
                return QProxyStyle::styleHint(hint, option, widget, data);
            }

        private:
            int layout_;
        };
        // The name is kept, not the pointer: setStyle deletes the style it replaces, so restoring
        // has to create one anew.
        const QString before = QApplication::style()->name();
        QApplication::setStyle(new ButtonOrder(QStyleFactory::create(style), layout));
        // A guard, because a failing QVERIFY returns from the middle of the test and the style
        // holds for the whole application.
        const auto restore = qScopeGuard([&] { QApplication::setStyle(before); });

        const auto leftOf = [](QWidget* a, QWidget* b) {
            // Compared in screen coordinates, so it does not matter whether the two buttons have
            // the same parent.
            return a->mapToGlobal(QPoint(0, 0)).x() < b->mapToGlobal(QPoint(0, 0)).x();
        };
        bool yesFirst = false;
        bool yesDefault = false;
        Prompts::AnswerNext([&](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            box.show();
            QCoreApplication::processEvents();
            yesFirst = leftOf(box.button(QMessageBox::Yes), box.button(QMessageBox::No));
            yesDefault =
                static_cast<QAbstractButton*>(box.defaultButton()) == box.button(QMessageBox::Yes);
            // A box that was never activated may have no focus widget; the key then goes to the
            // box itself.
            QWidget* focus = box.focusWidget() ? box.focusWidget() : &box;
            QTest::keyClick(focus, Qt::Key_Return);
            // The answer is what the Enter key produced, not one chosen by the test, so Ask
            // returning true proves that Enter means Yes.
            return box.result();
        });
        QVERIFY(Prompts::Ask(&form->form(), Prompts::BoxKind::Confirm, QStringLiteral("删除吗?")));
        QVERIFY(yesFirst);
        QVERIFY(yesDefault);

        bool okFirst = false;
        Prompts::AnswerNext([&](QDialog& dialog) {
            dialog.show();
            QCoreApplication::processEvents();
            auto* buttons = dialog.findChild<QDialogButtonBox*>();
            okFirst = leftOf(buttons->button(QDialogButtonBox::Ok),
                             buttons->button(QDialogButtonBox::Cancel));
            // Where the buttons stand has been read by now, so the prompt is simply refused.
            return int(QDialog::Rejected);
        });
        Prompts::TextPrompt(&form->form(), QStringLiteral("新建"),
                            QStringLiteral("根目录名称：："));
        QVERIFY(okFirst);
    }

    // The clipboard keys belong to the window's commands wherever the focus
    // is: a list's own copy never puts a name on the clipboard, also once an
    // error box has left the window without activation (as it does without
    // a window manager) and the window's shortcuts miss the key.
    void clipboardKeysInTheLists_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("tab");
        QTest::newRow("catalogue tree") << "TreeView1" << 0;
        QTest::newRow("bookmarks") << "TreeView2" << 1;
        QTest::newRow("search results") << "TreeView3" << 2;
    }
    void clipboardKeysInTheLists() {
        QFETCH(QString, list);
        QFETCH(int, tab);
        // A catalogue and window of its own, since the test needs one picture that decodes and one
        // that does not; the ones from init stay unused.
        TestCatalogue c;
        c.addPicture(0, QStringLiteral("bad"), "not a picture", QStringLiteral(".jpg"), true);
        c.addPicture(0, QStringLiteral("good"), EncodeBmp(Quarters::Image(30, 20)),
                     QStringLiteral(".bmp"), true);
        MainWindow w(c.path());
        QVERIFY(w.start());
        w.catalogue().items().search(QStringLiteral("o"));
        QClipboard* clipboard = QGuiApplication::clipboard();
        QTreeView* view = w.control<QTreeView>(list.toLatin1().constData());
        const auto pressCopy = [&](const QString& name) {
            // The picture is made current in the catalogue and then, for the other two lists, in
            // the list under test as well, so the key finds a node wherever it goes.
            w.select(w.node(name));
            w.PageControl1()->setCurrentIndex(tab);
            if (tab != 0)
                SetCurrent(view, FindNode(view, name));
            // Drops what was shown up to here, so the count after the key is that of the copy
            // command.
            Prompts::TakeShown();
            // A real box, as an error shows it; closing it leaves no window active.
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Vorlamo"), QStringLiteral("x"),
                            QMessageBox::Ok, &w.form());
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.close();
            // Qt's item views answer the copy key themselves by putting the current item's text on
            // the clipboard. Giving the list the focus and sending it the key sets up just the
            // case in which that could happen.
            view->setFocus();
            // A marker: if the list copied a name, or a failed command emptied the clipboard, this
            // text would be gone.
            clipboard->setText(QStringLiteral("kept"));
            QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        };

        // The picture does not decode: the command says so, and the clipboard
        // keeps what it held.
        pressCopy(QStringLiteral("bad"));
        QCOMPARE(clipboard->text(), QStringLiteral("kept"));
        // Exactly one message: the key reached the command, and reached it once.
        QCOMPARE(Prompts::TakeShown().size(), 1);

        pressCopy(QStringLiteral("good"));
        QVERIFY(Prompts::TakeShown().isEmpty());
        // The size of the picture made above, so it is the decoded image that was copied; the next
        // line rules out the name.
        QCOMPARE(clipboard->image().size(), QSize(30, 20));
        QVERIFY(clipboard->text() != QStringLiteral("good"));
    }

    // Names show whole in the three lists: the column takes the longest name,
    // and the list scrolls sideways to its end; a short name's row still
    // spans the list.
    void namesShowWhole() {
        // 25 wide characters, more than a list in the 185-wide column can show, so each list has
        // to scroll to show the whole name.
        const QString longName =
            QStringLiteral("春眠不觉晓处处闻啼鸟夜来风雨声花落知多少床前明月光");
        QCOMPARE(longName.size(), 25);
        TestCatalogue c;
        const qint32 folder = c.addFolder(0, QStringLiteral("f"));
        c.addPicture(folder, longName, "x", QStringLiteral(".x"), true);
        c.addPicture(0, QStringLiteral("短"), "x", QStringLiteral(".x"));
        MainWindow w(c.path());
        QVERIFY(w.start());
        // Rows under a closed node have no rectangle, so the folder is opened before the long name
        // is measured.
        w.node(QStringLiteral("f"))->setExpanded(true);
        // Fills the third list; the character is the first of the long name and does not occur in
        // the short one.
        w.catalogue().items().search(QStringLiteral("春"));
        for (QTreeView* view :
             {static_cast<QTreeView*>(w.TreeView1()), w.TreeView2(), w.TreeView3()}) {
            // Each list sits directly on its page. The page is brought to the front and events are
            // handled, so the list is laid out before it is measured.
            w.PageControl1()->setCurrentWidget(view->parentWidget());
            QCoreApplication::processEvents();
            const Node entry = FindNode(view, longName);
            QVERIFY2(entry, qPrintable(view->objectName()));
            const int textWidth = view->fontMetrics().horizontalAdvance(longName);
            QVERIFY2(view->visualRect(entry.index()).width() > textWidth,
                     qPrintable(view->objectName()));
            QScrollBar* bar = view->horizontalScrollBar();
            QVERIFY2(bar->maximum() > 0, qPrintable(view->objectName()));
            // At the far end the row's right edge must lie within the view, so the last character
            // of the name can be reached.
            bar->setValue(bar->maximum());
            QVERIFY(view->visualRect(entry.index()).right() <= view->viewport()->width());
            // The column is never narrower than the view, which is what lets the row of a short
            // name span the list.
            QVERIFY(view->columnWidth(0) >= view->viewport()->width());
        }
    }

    void exitClosesTheWindow() {
        // The window is closed but not destroyed, so its visibility can still be asked; cleanup
        // removes it afterwards.
        form->trigger("ExitMenu");
        QVERIFY(!form->form().isVisible());
    }
};

// This macro creates a full QApplication, which the widgets need. The include below brings in the
// generated code for the Q_OBJECT classes, since they are declared in a source file and not in a
// header.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
