// The main window: tabs and the left column, the view menu, the context
// menus' enabling, keys and mouse of the catalogue tree, the status bar, the About box.
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/About.h"
#include "ui/CurrentItem.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/WindowCommands.h"

#include <QAction>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

// Records the addresses the About box asks the desktop to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl& url) { opened << url; }
};

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<MainWindow> form;
    qint32 folderId = 0;
    qint32 pictureId = 0;

    QTreeWidgetItem* folderNode() { return form->TreeView1()->topLevelItem(0); }
    QTreeWidgetItem* pictureNode() { return folderNode()->child(0); }
    QTreeWidgetItem* bookmarkNode() { return form->TreeView2()->topLevelItem(0); }
    void clickTab(int tab) {
        QTabBar* bar = form->PageControl1()->pageTabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    bool enabled(const char* name) { return form->Item(name)->isEnabled(); }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }

    void init() {
        cat = std::make_unique<TestCatalogue>();
        folderId = cat->addFolder(0, QStringLiteral("folder"));
        pictureId = cat->addPicture(folderId, QStringLiteral("pic"), "not shown",
                                    QStringLiteral(".x"), true);
        cat->addFolder(0, QStringLiteral("second"));
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        Prompts::TakeShown();
    }
    void cleanup() {
        form.reset();
        cat.reset();
    }

    void layout() {
        QCOMPARE(form->form().windowTitle(), QStringLiteral("Vorlamo"));
        QCOMPARE(form->form().size(), QSize(761, 530));
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Item("VFmenu")->isChecked());
        QVERIFY(form->Item("ShowNoteMenu")->isChecked());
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
        for (const int width : {761, 900}) {
            form->form().resize(width, 530);
            QCoreApplication::processEvents();
            QCOMPARE(form->statusPanel(StatusPanel::Hint)->width(),
                     form->form().statusBar()->width() - 240);
            QCOMPARE(form->statusPanel(StatusPanel::FoldersLabel)->width(), 50);
            QCOMPARE(form->statusPanel(StatusPanel::Folders)->width(), 60);
            QCOMPARE(form->statusPanel(StatusPanel::PicturesLabel)->width(), 50);
        }
    }

    void hints() {
        // A highlighted menu item's hint.
        form->Item("PassMenu")->showStatusText(&form->form());
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("密码设定及修改"));
        // A control without a hint shows the nearest enclosing one's.
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QCoreApplication::sendEvent(form->Image1(), &enter);
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("Vorlamo"));
        QCoreApplication::sendEvent(form->TreeView1()->viewport(), &enter);
        QCOMPARE(form->statusPanel(StatusPanel::Hint)->text(), QStringLiteral("目录"));
    }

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
        QVERIFY(!form->windowCommands().TabJustChanged);
    }

    void keyboardTabChangeLeavesTheNextPressToClear() {
        form->PageControl1()->setCurrentIndex(2); // as the keyboard does it
        QVERIFY(form->windowCommands().TabJustChanged);
        QVERIFY(form->Item("SearchMenu")->isChecked());
        clickTab(2);
        QVERIFY(!form->windowCommands().TabJustChanged);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
    }

    void switchingToATabWithoutSelectionEmptiesThePanes() {
        form->TreeView1()->setCurrentItem(folderNode());
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        clickTab(2);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        QVERIFY(form->Image1()->picture().isNull());
        // Back on the catalogue, its selection is shown again.
        clickTab(0);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
    }

    void viewMenuOpensButDoesNotResizeTheSearchBox() {
        clickTab(0);
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        const int editWidth = form->Edit1()->width();
        form->trigger("SearchMenu");
        QCOMPARE(form->PageControl1()->currentIndex(), 2);
        QVERIFY(form->Item("SearchMenu")->isChecked());
        QCOMPARE(form->windowCommands().LeftColumnWidth(), 185);
        QCOMPARE(form->Edit1()->width(), editWidth);
        QVERIFY(!form->windowCommands().TabJustChanged);
        // A user's tab change does resize it.
        form->PageControl1()->setCurrentIndex(1);
        QCoreApplication::processEvents();
        QCOMPARE(form->Edit1()->width(), form->Panel4()->width() - 5);
    }

    void splitterLimits() {
        form->Splitter1()->setSizes({700, 56});
        form->form().Splitter1Moved();
        QCOMPARE(form->Splitter1()->sizes().value(1), 200);
        QCOMPARE(form->Edit1()->width(), form->Panel4()->width() - 5);
        for (const int narrow : {50, 30, 5}) {
            form->Splitter1()->setSizes({narrow, 800});
            form->form().Splitter1Moved();
            QCOMPARE(form->windowCommands().LeftColumnWidth(), 20);
        }
    }

    void activateCatalogueTabShowsOnlyWhenItSwitches() {
        form->TreeView1()->setCurrentItem(folderNode());
        clickTab(2);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        form->current()
            .MakeCatalogueTabActive(); // as rename does it: the pane keeps what it showed
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
        QVERIFY(form->Item("SearchMenu")->isChecked());
        form->trigger("SearchMenu");
        form->form().ActivateCatalogueTab(); // as copy does it: the selection is shown
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        form->Memo1()->clear();
        form->form().ActivateCatalogueTab(); // already in front: nothing happens
        QVERIFY(form->Memo1()->toPlainText().isEmpty());
    }

    void treeContextMenuEnabling_data() {
        QTest::addColumn<int>("selection"); // 0 none, 1 picture, 2 folder
        QTest::addColumn<QList<bool>>("expected");
        QTest::newRow("none") << 0 << QList<bool>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("picture") << 1 << QList<bool>{1, 0, 0, 0, 0, 1, 1, 1, 1, 1};
        QTest::newRow("folder") << 2 << QList<bool>{1, 1, 1, 1, 1, 0, 0, 1, 1, 1};
    }
    void treeContextMenuEnabling() {
        QFETCH(int, selection);
        QFETCH(QList<bool>, expected);
        if (selection)
            form->TreeView1()->setCurrentItem(selection == 1 ? pictureNode() : folderNode());
        form->form().TreePopupMenuPopup();
        const char* const items[] = {
            "NewMLPopupMenu", "NewSpMenu", "MLPassPMenu",  "AddPicPMenu", "ImportPMenu",
            "SaveASPMenu",    "BMPMenu",   "DelPopupMenu", "ReNPMenu",    "NotePopupMenu"};
        for (int i = 0; i < 10; ++i)
            QVERIFY2(enabled(items[i]) == expected[i], items[i]);
        QCOMPARE(enabled("N47"), selection != 0);
        // The menu bar still offers a new root folder.
        QVERIFY(enabled("PFolderMenu"));
    }

    void imageContextMenuEnabling() {
        const auto all = [&](bool state) {
            for (QAction* action : form->ImagePopupMenu()->actions())
                if (action->isEnabled() != state)
                    return false;
            return true;
        };
        form->form().ImagePopupMenuPopup();
        QVERIFY(all(false)); // nothing selected anywhere, paste included
        form->TreeView1()->setCurrentItem(folderNode());
        form->form().ImagePopupMenuPopup();
        QVERIFY(all(false));
        // A selected bookmark enables it even with a folder selected in front.
        form->TreeView2()->setCurrentItem(bookmarkNode());
        form->form().ImagePopupMenuPopup();
        QVERIFY(all(true));
        form->TreeView2()->setCurrentItem(nullptr);
        form->TreeView1()->setCurrentItem(pictureNode());
        form->form().ImagePopupMenuPopup();
        QVERIFY(all(true));
    }

    void treeKeysNeedASelection() {
        QVERIFY(!form->selected());
        QVERIFY(!form->form().TreeView1KeyDown(Qt::Key_F2));
        QVERIFY(!form->form().TreeView1KeyDown(Qt::Key_Delete));
        form->TreeView1()->setCurrentItem(folderNode());
        QVERIFY(form->form().TreeView1KeyDown(Qt::Key_F2));
        QVERIFY(form->form().TreeView1KeyDown(Qt::Key_Delete));
        QVERIFY(!form->form().TreeView1KeyDown(Qt::Key_Down)); // the tree's own keys stay its own
    }

    void rightClickSelectsTheNode() {
        QTreeWidget* tree = form->TreeView1();
        const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, second);
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("second"));
        form->TreePopupMenu()->hide();
        // Over empty space nothing changes.
        QTest::mouseClick(tree->viewport(), Qt::RightButton, {},
                          QPoint(5, tree->viewport()->height() - 3));
        QCOMPARE(tree->currentItem(), tree->topLevelItem(1));
        form->TreePopupMenu()->hide();
    }

    void aboutBox() {
        UrlRecorder recorder;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &recorder, "open");
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &recorder, "open");
        bool checked = false;
        Prompts::AnswerNext([&](QDialog& dialog) {
            auto& box = static_cast<TAboutBox&>(dialog);
            checked = box.windowTitle() == QStringLiteral("Vorlamo") &&
                      box.size() == QSize(314, 217) &&
                      box.Version->text() == QStringLiteral("版本 1.0") &&
                      box.lbl2->text() == QStringLiteral("程序设计：Quellmar");
            QTest::mouseClick(box.Label3, Qt::LeftButton);
            QTest::mouseClick(box.lbl1, Qt::LeftButton);
            return int(QDialog::Accepted);
        });
        form->trigger("AboutMenu");
        QVERIFY(checked);
        QCOMPARE(recorder.opened.size(), 2);
        QCOMPARE(recorder.opened[0].scheme(), QStringLiteral("https"));
        QCOMPARE(recorder.opened[1].scheme(), QStringLiteral("mailto"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    }

    void exitClosesTheWindow() {
        form->trigger("ExitMenu");
        QVERIFY(!form->form().isVisible());
    }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
