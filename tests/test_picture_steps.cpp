// The next and previous picture of a folder, from the main window and in
// full screen, and full screen itself.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "picture/Zoom.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/Quarters.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/FullScreen.h"
#include "ui/Prompts.h"
#include "ui/Tab.h"
#include "ui/ViewerCommands.h"

#include <memory>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

namespace {

// A JPEG whose header reads but whose data fails when it is decoded for
// drawing: its frame names a quantisation table that no DQT defines.
QByteArray FailsWhenDrawn() {
    QByteArray bytes = Quarters::Jpeg(64, 48);
    const qsizetype sof = bytes.indexOf(QByteArray("\xff\xc0", 2));
    bytes[sof + 12] = 3; // the first component's table
    return bytes;
}

// A catalogue whose folder "album" holds, in the tree's order:
//   locked (with a password), sub, p1, p2, p3, later (folder), p4, locked2, p5
// the last four appended after loading, as new items are; and at the top
// level, after the album: top1, top2.
struct Album {
    TestCatalogue cat;
    std::unique_ptr<MainWindow> form;
    qint32 album = 0;

    bool start() {
        album = cat.addFolder(0, QStringLiteral("album"));
        cat.addFolder(album, QStringLiteral("locked"), ikLockedFolder,
                      MakeStoredPassword(QStringLiteral("pw")));
        const qint32 sub = cat.addFolder(album, QStringLiteral("sub"));
        cat.addPicture(sub, QStringLiteral("inside"), Quarters::Jpeg(40, 30));
        for (const char* name : {"p1", "p2", "p3"})
            cat.addPicture(album, QLatin1String(name), Quarters::Jpeg(64, 48));
        cat.addPicture(0, QStringLiteral("top1"), Quarters::Bmp(20, 20), QStringLiteral(".bmp"));
        cat.addPicture(0, QStringLiteral("top2"), Quarters::Bmp(20, 20), QStringLiteral(".bmp"));
        form = std::make_unique<MainWindow>(cat.path());
        if (!form->start())
            return false;
        append(QStringLiteral("later"), ikFolder);
        append(QStringLiteral("p4"), ikPicture);
        append(QStringLiteral("locked2"), ikLockedFolder);
        append(QStringLiteral("p5"), ikPicture);
        return true;
    }
    // A new item after the album's last, with its row.
    void append(const QString& name, TItemKind kind) {
        ItemRow row;
        row.id = NextItemId(cat.db());
        row.pid = album;
        row.fname = name;
        row.folder = kind;
        if (kind == ikPicture) {
            row.ext = QStringLiteral(".jpg");
            row.pic = Quarters::Jpeg(64, 48);
        }
        cat.add(row);
        form->catalogue().items().addWritten(album, row.id, name, kind);
    }
    qint32 id(const QString& name) const { return form->node(name)->id(); }
};

// Pictures in folders and lists: album (s1, s2), plain (a sub-folder, then
// s4, s5), vault, locked (s3), and an empty folder; every picture
// bookmarked, in the order s1, s3, s5, s4, s2, and found by "s"; s5 deleted
// once listed.
struct ListAlbum {
    TestCatalogue cat;
    std::unique_ptr<MainWindow> form;
    qint32 vault = 0;
    QHash<QString, qint32> ids;

    bool start() {
        const qint32 album = cat.addFolder(0, QStringLiteral("album"));
        const qint32 plain = cat.addFolder(0, QStringLiteral("plain"));
        cat.addFolder(plain, QStringLiteral("inner"));
        vault = cat.addFolder(0, QStringLiteral("vault"), ikLockedFolder,
                              MakeStoredPassword(QStringLiteral("pw")));
        cat.addFolder(0, QStringLiteral("empty"));
        const struct {
            const char* name;
            qint32 folder;
        } pictures[] = {{"s1", album}, {"s3", vault}, {"s5", plain}, {"s4", plain}, {"s2", album}};
        for (const auto& p : pictures)
            ids[QLatin1String(p.name)] =
                cat.addPicture(p.folder, QLatin1String(p.name), Quarters::Jpeg(64, 48));
        form = std::make_unique<MainWindow>(cat.path());
        if (!form->start())
            return false;
        CatalogueItems& items = form->catalogue().items();
        for (const char* name : {"s1", "s3", "s5", "s4", "s2"}) {
            // Its folder read first, as the window's own commands find it.
            if (!items.contains(ids[QLatin1String(name)]))
                return false;
            items.addBookmark(ids[QLatin1String(name)]);
        }
        items.search(QStringLiteral("s"));
        items.remove(ids[QStringLiteral("s5")]);
        return true;
    }
    qint32 id(const QString& name) const { return ids.value(name); }
};

} // namespace

class PictureStepsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void init() { Prompts::TakeShown(); }

    void pageKeys_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onPane");
        QTest::addColumn<QString>("to");
        const int down = Qt::Key_PageDown;
        const int up = Qt::Key_PageUp;
        QTest::newRow("next") << "p1" << down << false << "p2";
        QTest::newRow("previous") << "p2" << up << false << "p1";
        QTest::newRow("first: folders above stay shut") << "p1" << up << false << "p1";
        QTest::newRow("over a folder") << "p3" << down << false << "p4";
        QTest::newRow("over a locked folder") << "p4" << down << false << "p5";
        QTest::newRow("back over both") << "p5" << up << false << "p4";
        QTest::newRow("last") << "p5" << down << false << "p5";
        QTest::newRow("top level") << "top1" << down << false << "top2";
        QTest::newRow("top level, last") << "top2" << down << false << "top2";
        QTest::newRow("pane: next") << "p3" << down << true << "p4";
        QTest::newRow("pane: previous") << "p4" << up << true << "p3";
    }
    void pageKeys() {
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(bool, onPane);
        QFETCH(QString, to);
        Album a;
        QVERIFY(a.start());
        MainWindow& form = *a.form;
        form.node(QStringLiteral("album"))->setExpanded(true);
        form.select(form.node(from));
        QWidget* focus = onPane ? static_cast<QWidget*>(form.ScrollBox1()) : form.TreeView1();
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key(key));
        QCOMPARE(form.selected()->text(0), to);
        QCOMPARE(form.viewer().ShownPictureItem(), std::optional<qint32>(a.id(to)));
        // Nothing was opened on the way, nor asked for.
        for (const char* folder : {"locked", "sub", "later", "locked2"})
            QVERIFY(!form.node(QLatin1String(folder))->isExpanded());
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // On a folder the keys page through the tree as before.
    void pageKeysOnAFolder() {
        Album a;
        QVERIFY(a.start());
        MainWindow& form = *a.form;
        form.select(form.node(QStringLiteral("album")));
        form.TreeView1()->setFocus();
        QTest::keyClick(form.TreeView1(), Qt::Key_PageDown);
        QCOMPARE(form.selected()->text(0), QStringLiteral("top2"));
    }

    // Through a long folder: the selection stays in view.
    void stepsScrollIntoView() {
        TestCatalogue cat;
        const qint32 folder = cat.addFolder(0, QStringLiteral("many"));
        for (int i = 0; i < 60; ++i)
            cat.addPicture(folder, QStringLiteral("pic%1").arg(i, 2, 10, QLatin1Char('0')),
                           Quarters::Bmp(8, 8), QStringLiteral(".bmp"));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        TCatalogueTree* tree = form.TreeView1();
        form.node(QStringLiteral("many"))->setExpanded(true);
        form.select(form.node(QStringLiteral("pic00")));
        tree->setFocus();
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(tree, Qt::Key_PageDown);
        QCOMPARE(form.selected()->text(0), QStringLiteral("pic50"));
        QVERIFY(tree->viewport()->rect().contains(ItemRect(tree, form.selected())));
        for (int i = 0; i < 50; ++i)
            QTest::keyClick(tree, Qt::Key_PageUp);
        QCOMPARE(form.selected()->text(0), QStringLiteral("pic00"));
        QVERIFY(tree->viewport()->rect().contains(ItemRect(tree, form.selected())));
    }

    void fullScreen() {
        TestCatalogue cat;
        const qint32 album = cat.addFolder(0, QStringLiteral("album"));
        cat.addFolder(album, QStringLiteral("sub"), ikLockedFolder,
                      MakeStoredPassword(QStringLiteral("pw")));
        cat.addPicture(album, QStringLiteral("a1"), Quarters::Jpeg(1600, 1200));
        cat.addPicture(album, QStringLiteral("a2"), Quarters::Bmp(300, 200),
                       QStringLiteral(".bmp"));
        cat.addPicture(album, QStringLiteral("a3"), QByteArray("not a picture"));
        cat.addPicture(album, QStringLiteral("a4"), Quarters::Jpeg(800, 600));
        cat.addPicture(album, QStringLiteral("a5"), FailsWhenDrawn());
        MainWindow form(cat.path());
        QVERIFY(form.start());
        TForm1& window = form.form();
        QAction* item = form.Item("FullScreenMenu");
        QCOMPARE(item->text(), QStringLiteral("全屏显示(&F)"));
        QCOMPARE(item->shortcut(), QKeySequence(Qt::Key_F11));
        FullScreen* full = window.findChild<FullScreen*>(QStringLiteral("FullScreen"));
        QVERIFY(full);
        form.node(QStringLiteral("album"))->setExpanded(true);

        // What the pane says of the bad picture, the same in full screen.
        form.select(form.node(QStringLiteral("a3")));
        const QList<Prompts::Shown> paneSays = Prompts::TakeShown();
        QCOMPARE(paneSays.size(), 1);

        // Only with a picture of the current item on screen.
        form.TreeView1()->setFocus();
        QTest::keyClick(form.TreeView1(), Qt::Key_F11);
        QVERIFY(!full->IsOn());
        form.select(form.node(QStringLiteral("sub")));
        QTest::keyClick(form.TreeView1(), Qt::Key_F11);
        QVERIFY(!full->IsOn());
        QVERIFY(Prompts::TakeShown().isEmpty());

        form.select(form.node(QStringLiteral("a1")));
        const QList<int> columns = form.Splitter1()->sizes();
        QTest::keyClick(form.TreeView1(), Qt::Key_F11);
        QVERIFY(full->IsOn());
        QTRY_VERIFY(window.isFullScreen());
        QVERIFY(window.menuBar()->isHidden());
        QVERIFY(window.statusBar()->isHidden());
        QVERIFY(window.findChild<QToolBar*>(QStringLiteral("ToolBar1"))->isHidden());
        QVERIFY(form.control<QWidget>("Panel1")->isHidden());
        // Alone on black, fitted to the whole screen, centred.
        QTRY_COMPARE(form.ScrollBox1()->maximumViewportSize(), window.size());
        const QSize pane = form.ScrollBox1()->maximumViewportSize();
        const QSize fitted = FittedSize(QSize(1600, 1200), pane);
        QTRY_COMPARE(form.Image1()->drawnSize(), fitted);
        const QImage screen = form.ScrollBox1()->viewport()->grab().toImage();
        QCOMPARE(screen.pixelColor(0, 0), QColor(Qt::black));
        QVERIFY(Quarters::ShownIn(form.Image1()->grab().toImage(), QRect(QPoint(0, 0), fitted)));

        // Keys go through the folder; the tree's selection and the pane follow.
        // A picture that cannot be shown says why on the black, in its place,
        // with no box: its header at once, its data once it is drawn.
        const QLabel* message = full->Message();
        const struct {
            int key;
            const char* to;
            const char* says;
        } steps[] = {
            {Qt::Key_Right, "a2", nullptr},        {Qt::Key_Space, "a3", "header"},
            {Qt::Key_PageDown, "a4", nullptr},     {Qt::Key_Right, "a5", "JPEG error #"},
            {Qt::Key_Right, "a5", "JPEG error #"}, {Qt::Key_Backspace, "a4", nullptr},
            {Qt::Key_Backspace, "a3", "header"},   {Qt::Key_PageUp, "a2", nullptr},
            {Qt::Key_Left, "a1", nullptr},         {Qt::Key_Left, "a1", nullptr},
        };
        for (const auto& step : steps) {
            QTest::keyClick(window.focusWidget(), Qt::Key(step.key));
            QCOMPARE(form.selected()->text(0), QLatin1String(step.to));
            form.ScrollBox1()->viewport()->grab();
            QCoreApplication::processEvents();
            QVERIFY(Prompts::TakeShown().isEmpty());
            QVERIFY(full->IsOn());
            if (step.says) {
                const QString expected = QLatin1String(step.says) == QLatin1String("header")
                                             ? paneSays[0].text
                                             : QLatin1String(step.says);
                QVERIFY2(message->text().startsWith(expected), qPrintable(message->text()));
                QVERIFY(message->isVisible());
                QCOMPARE(message->geometry(), form.control<QWidget>("Panel5")->rect());
                // Nothing else is shown as if it were this picture.
                QVERIFY(form.Image1()->picture().isNull());
                QVERIFY(form.Image2()->isHidden());
                QCOMPARE(form.viewer().ShownPictureItem(), std::nullopt);
            } else {
                QVERIFY(message->isHidden());
                QCOMPARE(form.viewer().ShownPictureItem(),
                         std::optional<qint32>(form.selected()->id()));
            }
        }
        QVERIFY(!form.node(QStringLiteral("sub"))->isExpanded());

        // The picture's menu does not open meanwhile.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(5, 5),
                               form.Image1()->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(form.Image1(), &menu);
        QVERIFY(!QApplication::activePopupWidget());

        // The menus' keys rest meanwhile: Ctrl+0 leaves the picture fitted.
        QTest::keyClick(window.focusWidget(), Qt::Key_0, Qt::ControlModifier);
        QVERIFY(form.Item("FitWindowMenu")->isChecked());
        QTRY_COMPARE(form.Image1()->drawnSize(), fitted);
        QVERIFY(full->IsOn());

        QTest::keyClick(window.focusWidget(), Qt::Key_Right);
        QTest::keyClick(window.focusWidget(), Qt::Key_Escape);
        QVERIFY(Prompts::TakeShown().isEmpty());
        QVERIFY(!full->IsOn());
        QTRY_VERIFY(!window.isFullScreen());
        QVERIFY(!window.menuBar()->isHidden());
        QVERIFY(!window.statusBar()->isHidden());
        QVERIFY(!form.control<QWidget>("Panel1")->isHidden());
        QTRY_COMPARE(form.Splitter1()->sizes(), columns);
        QCOMPARE(form.selected()->text(0), QStringLiteral("a2"));
        // Back at natural size, as before.
        QCOMPARE(form.Image1()->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(form.ScrollBox1()->palette().color(QPalette::Window), QColor(128, 128, 128));

        // F11 leaves too, and so does a double-click, which changes no picture.
        form.TreeView1()->setFocus();
        QTest::keyClick(form.TreeView1(), Qt::Key_F11);
        QVERIFY(full->IsOn());
        QTest::keyClick(window.focusWidget(), Qt::Key_F11);
        QVERIFY(!full->IsOn());
        form.trigger("FullScreenMenu");
        QVERIFY(full->IsOn());
        QTest::mouseDClick(form.Image1(), Qt::LeftButton);
        QVERIFY(!full->IsOn());
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // From the bookmark list or the search results, full screen goes through
    // that list's pictures, passing deleted items and anything behind a lock
    // that is not open, and never asks; once the lock is open its pictures
    // come too.
    void fullScreenThroughAList_data() {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("forward");
        QTest::addColumn<QStringList>("opened");
        // Bookmarks in the order marked: s1, s3 (locked), s5 (deleted), s4, s2;
        // results in the tree's order: s1, s2, s4, s5 (deleted), s3 (locked).
        QTest::newRow("bookmarks") << int(Tab::Bookmarks) << QStringList{"s1", "s4", "s2"}
                                   << QStringList{"s1", "s3", "s4", "s2"};
        QTest::newRow("search results") << int(Tab::Search) << QStringList{"s1", "s2", "s4"}
                                        << QStringList{"s1", "s2", "s4", "s3"};
    }
    void fullScreenThroughAList() {
        QFETCH(int, tab);
        QFETCH(QStringList, forward);
        QFETCH(QStringList, opened);
        ListAlbum a;
        QVERIFY(a.start());
        MainWindow& form = *a.form;
        QTreeView* list = tab == int(Tab::Bookmarks) ? form.TreeView2() : form.TreeView3();
        form.PageControl1()->setCurrentIndex(tab);
        SetCurrent(list, TopLevel(list, 0));
        QCOMPARE(form.viewer().ShownPictureItem(), std::optional<qint32>(a.id("s1")));
        FullScreen* full = form.form().findChild<FullScreen*>(QStringLiteral("FullScreen"));
        QWidget* window = &form.form();

        const auto walk = [&](const QStringList& expected) {
            form.trigger("FullScreenMenu");
            QVERIFY(full->IsOn());
            QStringList seen{CurrentNode(list)->text(0)};
            for (qsizetype i = 1; i <= expected.size(); ++i) {
                QTest::keyClick(window->focusWidget(), Qt::Key_Right);
                seen << CurrentNode(list)->text(0);
                QCOMPARE(form.viewer().ShownPictureItem(),
                         std::optional<qint32>(a.id(seen.last())));
            }
            // At the end it stays; back again to the first.
            QCOMPARE(seen, QStringList(expected) << expected.last());
            for (qsizetype i = 1; i < expected.size(); ++i)
                QTest::keyClick(window->focusWidget(), Qt::Key_Left);
            QCOMPARE(CurrentNode(list)->text(0), expected.first());
            QTest::keyClick(window->focusWidget(), Qt::Key_Escape);
            QVERIFY(!full->IsOn());
            QVERIFY(Prompts::TakeShown().isEmpty());
            QCOMPARE(Prompts::PendingAnswers(), 0);
        };
        walk(forward);
        QVERIFY(!form.catalogue().shown().isOpen(a.vault));

        // The locked folder opened in the catalogue with its password.
        Answers::Passwords({QStringLiteral("pw")});
        QVERIFY(form.catalogue().shown().openFolder(a.vault));
        Prompts::TakeShown();
        walk(opened);
    }

    // On a folder, full screen starts with its first picture; a folder with
    // none to show, or locked and not open, says so and stays in the window,
    // asking nothing.
    void fullScreenOnAFolder_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("openVault");
        QTest::addColumn<QString>("first");
        QTest::newRow("folder") << "album" << false << "s1";
        QTest::newRow("pictures after a sub-folder") << "plain" << false << "s4";
        QTest::newRow("empty") << "empty" << false << "";
        QTest::newRow("locked") << "vault" << false << "";
        QTest::newRow("locked, opened") << "vault" << true << "s3";
    }
    void fullScreenOnAFolder() {
        QFETCH(QString, folder);
        QFETCH(bool, openVault);
        QFETCH(QString, first);
        ListAlbum a;
        QVERIFY(a.start());
        MainWindow& form = *a.form;
        if (openVault) {
            Answers::Passwords({QStringLiteral("pw")});
            QVERIFY(form.catalogue().shown().openFolder(a.vault));
            Prompts::TakeShown();
        }
        form.select(form.node(folder));
        QCOMPARE(form.selected()->text(0), folder);
        FullScreen* full = form.form().findChild<FullScreen*>(QStringLiteral("FullScreen"));
        form.TreeView1()->setFocus();
        QTest::keyClick(form.TreeView1(), Qt::Key_F11);
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(Prompts::PendingAnswers(), 0);
        if (first.isEmpty()) {
            QVERIFY(!full->IsOn());
            QCOMPARE(form.selected()->text(0), folder);
            QCOMPARE(form.statusPanel(StatusPanel::Hint)->text(),
                     QStringLiteral("此目录中没有可全屏显示的图片"));
            return;
        }
        QVERIFY(full->IsOn());
        QCOMPARE(form.selected()->text(0), first);
        QCOMPARE(form.viewer().ShownPictureItem(), std::optional<qint32>(a.id(first)));
        QTRY_COMPARE(
            form.Image1()->drawnSize(),
            FittedSize(form.Image1()->picture().size(), form.ScrollBox1()->maximumViewportSize()));
        QTest::keyClick(form.form().focusWidget(), Qt::Key_Escape);
        QVERIFY(!full->IsOn());
        QCOMPARE(form.selected()->text(0), first);
    }

    // The pointer hides while the mouse is still and comes back when it moves.
    void pointerHidesWhenStill() {
        TestCatalogue cat;
        cat.addPicture(0, QStringLiteral("a"), Quarters::Bmp(300, 200), QStringLiteral(".bmp"));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(form.node(QStringLiteral("a")));
        form.trigger("FullScreenMenu");
        QWidget* pane = form.control<QWidget>("Panel5");
        QCOMPARE(pane->cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE_WITH_TIMEOUT(pane->cursor().shape(), Qt::BlankCursor,
                                  FullScreen::PointerIdleMs * 3);
        const QPointF at(5, 5);
        QMouseEvent move(QEvent::MouseMove, at, form.Image1()->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(form.Image1(), &move);
        QCOMPARE(pane->cursor().shape(), Qt::ArrowCursor);
        QTRY_COMPARE_WITH_TIMEOUT(pane->cursor().shape(), Qt::BlankCursor,
                                  FullScreen::PointerIdleMs * 3);
        form.trigger("FullScreenMenu");
        QCOMPARE(pane->cursor().shape(), Qt::ArrowCursor);
    }
};

QTEST_MAIN(PictureStepsTest)
#include "test_picture_steps.moc"
