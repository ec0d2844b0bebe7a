// Loading the catalogue tree and the bookmark list, their order, and what
// selecting a node shows.
#include "platform/NameCollation.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/Prompts.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeView>

// Each test fills a fresh TestCatalogue with rows, opens a MainWindow on its path and compares
// what the window then shows: the catalogue tree in TreeView1, the bookmarks in TreeView2, the
// counts in the status panels and the note in Memo1. Rows go in before the window is opened,
// because the trees are filled when it is created. Prompts are recorded instead of waiting for an
// answer, and that record is shared by all tests, so it is emptied before each one.
class CatalogueTreeTest : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindow> Started(TestCatalogue& cat) {
        auto form = std::make_unique<MainWindow>(cat.path());
        // QVERIFY returns without a value when it fails, which a function returning a pointer
        // cannot do, hence the lambda. A failure leaves only the lambda: it is recorded, and the
        // form is still handed back.
        [&] { QVERIFY(form->create()); }();
        return form;
    }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    // QTest runs this before every test function, so prompts left over from one test are not
    // counted in the next.
    void init() { Prompts::TakeShown(); }

    void emptyCatalogue() {
        TestCatalogue cat;
        auto form = Started(cat);
        QCOMPARE(TopLevelCount(form->TreeView1()), 0);
        QCOMPARE(TopLevelCount(form->TreeView2()), 0);
        QVERIFY(Prompts::TakeShown().isEmpty());
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("0"));
        QCOMPARE(form->statusPanel(StatusPanel::Pictures)->text(), QStringLiteral("0"));
    }

    // Folders (locked or not) first, then pictures; names in collation order,
    // letter case ignored, equal names in the order they were loaded.
    void levelOrder() {
        TestCatalogue cat;
        const QString lock = MakeStoredPassword(QStringLiteral("pw"));
        // Rows are added out of order on purpose. Each lower-case name precedes its capitalised
        // twin, so the expected "apple", "Apple" can only come from load order once case is
        // ignored.
        cat.addPicture(0, QStringLiteral("apple"));
        cat.addFolder(0, QStringLiteral("zebra"));
        cat.addFolder(0, QStringLiteral("banana"));
        cat.addFolder(0, QStringLiteral("Mango"), ikLockedFolder, lock);
        cat.addFolder(0, QStringLiteral("Banana"));
        cat.addPicture(0, QStringLiteral("Apple"));
        cat.addPicture(0, QStringLiteral("aardvark"));
        const qint32 chinese = cat.addFolder(0, QStringLiteral("中文"));
        // Pinyin order: a (阿), bo (波), zhang (张).
        cat.addFolder(chinese, QStringLiteral("张"));
        cat.addFolder(chinese, QStringLiteral("阿"));
        // This picture is loaded before the folder of the same name and sorts before 张 by pinyin,
        // yet it must end up last, because kind outranks both name and load order.
        cat.addPicture(chinese, QStringLiteral("波"));
        cat.addFolder(chinese, QStringLiteral("波"));
        auto form = Started(cat);

        TCatalogueTree* tree = form->TreeView1();
        // Chinese collation puts Han characters before Latin letters.
        QCOMPARE(Texts(tree), (QStringList{"中文", "banana", "Banana", "Mango", "zebra", "aardvark",
                                           "apple", "Apple"}));
        QCOMPARE(TopLevel(tree, 3)->kind(), ikLockedFolder);
        QCOMPARE(Texts(TopLevel(tree, 0)), (QStringList{"阿", "波", "张", "波"}));
        // The two 波 entries have the same text, so only the kind tells that the last one is the
        // picture.
        QCOMPARE(TopLevel(tree, 0)->child(3)->kind(), ikPicture);
    }

    // The order the tree keeps agrees with the collator.
    void sortAgreesWithCollator() {
        TestCatalogue cat;
        const QStringList names = {"b10", "B2", "été", "ete",   "Zürich", "zurich", "图片", "图",
                                   "_x",  "10", "9",   "Ärger", "arger",  "ß",      "ss"};
        // All the names are pictures, so grouping by kind plays no part and the collator alone
        // decides the order.
        for (const QString& name : names)
            cat.addPicture(0, name);
        auto form = Started(cat);
        const QCollator collator = NameCollator();
        // Checking neighbours is enough to prove the whole order. A result of 0 is accepted, since
        // names the collator treats as equal may stand either way here.
        for (int i = 1; i < TopLevelCount(form->TreeView1()); ++i) {
            const QString a = TopLevel(form->TreeView1(), i - 1)->text(0);
            const QString b = TopLevel(form->TreeView1(), i)->text(0);
            QVERIFY2(collator.compare(a, b) <= 0, qPrintable(a + " > " + b));
        }
    }

    void nesting() {
        TestCatalogue cat;
        const qint32 top = cat.addFolder(0, QStringLiteral("top"));
        const qint32 inner = cat.addFolder(top, QStringLiteral("inner"));
        const qint32 picture = cat.addPicture(inner, QStringLiteral("pic"));
        cat.addPicture(picture, QStringLiteral("under a picture"));
        // The orphan gets no node in the tree but is still part of the picture count: "pic",
        // "under a picture" and "orphan" make 3.
        cat.addPicture(4242, QStringLiteral("orphan")); // its parent does not exist
        auto form = Started(cat);

        QCOMPARE(TopLevelCount(form->TreeView1()), 1);
        Node pic = TopLevel(form->TreeView1(), 0)->child(0)->child(0);
        QCOMPARE(pic->text(0), QStringLiteral("pic"));
        QCOMPARE(Texts(pic), QStringList{"under a picture"});
        QCOMPARE(pic->id(), picture);
        QVERIFY(!FindNode(form->TreeView1(), QStringLiteral("orphan")));
        QCOMPARE(form->statusPanel(StatusPanel::Pictures)->text(),
                 QStringLiteral("3")); // the orphan counts
        QCOMPARE(form->statusPanel(StatusPanel::Folders)->text(), QStringLiteral("2"));
        // All nodes start collapsed.
        QVERIFY(!TopLevel(form->TreeView1(), 0)->isExpanded());
    }

    // A row claiming ID 0 would make the top level its own child.
    void rowWithIdZeroDoesNotLoop() {
        TestCatalogue cat;
        // The row is built by hand so that its ID can be forced to 0, the same value other rows
        // use as the parent of the top level.
        ItemRow zero;
        zero.id = 0;
        zero.fname = QStringLiteral("zero");
        zero.folder = ikFolder;
        cat.add(zero);
        cat.addFolder(0, QStringLiteral("one"));
        auto form = Started(cat);
        QCOMPARE(Texts(form->TreeView1()), (QStringList{"one", "zero"}));
        // Index 1 is "zero". It must stay childless even though "one" names 0 as its parent.
        QCOMPARE(TopLevel(form->TreeView1(), 1)->childCount(), 0);
    }

    void namesKeepFiftyBytes() {
        TestCatalogue cat;
        cat.addPicture(0, QString(60, QLatin1Char('x')));
        cat.addPicture(0, QString(30, QChar(0x56FE)));
        // The limit counts bytes, with two for each of these Han characters: 25 of them fill 50
        // exactly. After the one-byte "a", 24 take the total to 49, and a 25th would need 51, so
        // it is dropped whole rather than split.
        cat.addPicture(0, QStringLiteral("a") + QString(30, QChar(0x56FE)));
        auto form = Started(cat);
        QCOMPARE(Texts(form->TreeView1()),
                 (QStringList{QString(25, QChar(0x56FE)),
                              QStringLiteral("a") + QString(24, QChar(0x56FE)),
                              QString(50, QLatin1Char('x'))}));
        for (int i = 0; i < 3; ++i) {
            Node node = TopLevel(form->TreeView1(), i);
            QCOMPARE(node->name(), node->text(0));
        }
    }

    // Bookmarks in depth-first order of the rows, whatever folder holds them,
    // each reaching the very item of its catalogue node.
    void bookmarkList() {
        TestCatalogue cat;
        const qint32 a = cat.addFolder(0, QStringLiteral("A"));
        const qint32 b = cat.addFolder(0, QStringLiteral("B"), ikLockedFolder,
                                       MakeStoredPassword(QStringLiteral("pw")));
        cat.addPicture(0, QStringLiteral("top"), "x", QStringLiteral(".jpg"), true);
        cat.addPicture(b, QStringLiteral("in locked B"), "x", QStringLiteral(".jpg"), true);
        // Added after the picture in B but listed before it, because folder A is visited before B.
        cat.addPicture(a, QStringLiteral("in A"), "x", QStringLiteral(".jpg"), true);
        cat.addPicture(a, QStringLiteral("not marked"));
        auto form = Started(cat);

        QCOMPARE(Texts(form->TreeView2()), (QStringList{"in A", "in locked B", "top"}));
        const auto catalogueNode = [&](const QString& name) {
            return FindNode(form->TreeView1(), name);
        };
        for (int i = 0; i < TopLevelCount(form->TreeView2()); ++i) {
            Node mark = TopLevel(form->TreeView2(), i);
            QVERIFY(mark->id() != 0);
            // This compares the nodes themselves, not their texts. FindNode looks up by name, so
            // the names in this test must stay unique.
            QCOMPARE(mark->catalogueNode(), catalogueNode(mark->text(0)));
        }
        // The locked folder keeps its stored password in its record.
        QVERIFY(IsDigestForm(catalogueNode(QStringLiteral("B"))->pass()));
    }

    void selectingShowsTheNote() {
        TestCatalogue cat;
        const qint32 folder = cat.addFolder(0, QStringLiteral("folder"));
        const qint32 picture = cat.addPicture(folder, QStringLiteral("pic"));
        auto form = Started(cat);
        Node folderNode = TopLevel(form->TreeView1(), 0);
        SetCurrent(form->TreeView1(), folderNode);
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("folder"));
        // Moving to the picture makes the later return to the folder a real change of selection.
        // It also leaves "pic.jpg" in the memo, which the failed selection must not overwrite.
        form->select(folderNode->child(0));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("pic.jpg"));
        Prompts::TakeShown(); // its bytes are no picture: the viewer's concern

        // The row went away behind the program's back: a warning, the note stays.
        Statement(cat.db(), "DELETE FROM PData WHERE ID = ?").bind(1, folder).run();
        SetCurrent(form->TreeView1(), folderNode);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Warning"));
        QCOMPARE(shown.first().text, QStringLiteral("没有图片可显示!"));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("pic.jpg"));
        Q_UNUSED(picture);
    }

    // The keys move the selection and the tree follows it, a row at a time
    // and at the ends.
    void keysScrollTheSelectionIntoView() {
        TestCatalogue cat;
        // Zero padding makes name order match number order, so row 7 is "folder 07" and a row
        // index can be checked directly.
        for (int i = 0; i < 80; ++i)
            cat.addFolder(0, QStringLiteral("folder %1").arg(i, 2, 10, QLatin1Char('0')));
        MainWindow form(cat.path());
        QVERIFY(form.start());
        TCatalogueTree* tree = form.TreeView1();
        tree->setFocus();
        form.select(TopLevel(tree, 0));
        const auto shown = [tree] {
            const QRect row = ItemRect(tree, CurrentNode(tree));
            // A row that is only partly inside the viewport counts as not shown, and so does one
            // with an empty rectangle.
            return !row.isEmpty() && tree->viewport()->rect().contains(row);
        };
        // Each step starts where the one before ended: 60 presses down from row 0 reach 60, and 50
        // up from row 79 reach 29.
        const struct {
            Qt::Key key;
            int presses;
            int row;
        } steps[] = {{Qt::Key_Down, 60, 60},
                     {Qt::Key_End, 1, 79},
                     {Qt::Key_Home, 1, 0},
                     {Qt::Key_End, 1, 79},
                     {Qt::Key_Up, 50, 29}};
        for (const auto& step : steps) {
            for (int i = 0; i < step.presses; ++i) {
                QTest::keyClick(tree, step.key);
                // Checked after every press, so a row that slips out of view midway fails even if
                // the last one is visible.
                QVERIFY2(shown(), qPrintable(CurrentNode(tree)->text(0)));
            }
            QCOMPARE(CurrentNode(tree), TopLevel(tree, step.row));
            QCOMPARE(form.Memo1()->toPlainText(), CurrentNode(tree)->text(0));
        }
    }
};

int main(int argc, char** argv) {
    // Names are ordered by the user's locale: fix it so the expected order holds anywhere.
    qputenv("LC_ALL", "zh_CN.UTF-8");
    // The variable has to be set before this line, because Qt picks up the locale from the
    // environment at startup.
    QApplication app(argc, argv);
    CatalogueTreeTest test;
    // qExec returns the number of failed tests, so the exit code is 0 only when all pass.
    return QTest::qExec(&test, argc, argv);
}
#include "test_catalogue_tree.moc"
