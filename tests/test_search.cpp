// The search page: matching with A-Z folding only, the order and kind of
// results, showing and locating them, bookmarking them, and odd search texts.
#include "catalogue/NameSearch.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/FolderCommands.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/SearchCommands.h"
#include "ui/WindowCommands.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Drives the search page of a whole main window: text goes into Edit1, the search is started, and
// the results are read back from TreeView3. Before each test init builds a small catalogue and a
// window on it, and cleanup takes both down. Dialogs are answered from a queue, so an answer must
// be queued before the step that opens its dialog; the prompts that appeared are collected and
// compared afterwards. The character here lies outside the Basic Multilingual Plane, so a QString
// holds it as two code units.
const QString Emoji = QStringLiteral("\U0001F600");

} // namespace

class SearchTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    // Declared after the catalogue, so that it is destroyed first: the window works on the
    // catalogue's file.
    std::unique_ptr<MainWindow> form;
    QString stored;
    const QString password = QStringLiteral("pw");

    // Discards whatever start-up showed, so that shown() reports only what the test itself caused.
    void start() {
        form = std::make_unique<MainWindow>(cat->path());
        QVERIFY(form->start());
        Prompts::TakeShown();
    }
    // Calls the button's handler directly, whichever tab is in front, and returns all the names
    // then listed, top to bottom. After a search that changes nothing these are the earlier
    // results.
    QStringList search(const QString& text) {
        form->Edit1()->setText(text);
        form->commands<SearchCommands>().Button1Click();
        return Texts(form->TreeView3());
    }
    Node result(int i) { return TopLevel(form->TreeView3(), i); }
    Node node(const QString& text) { return FindNode(form->TreeView1(), text); }
    // Empties the record as it reads it, so each call covers only the prompts since the last one.
    // A prompt without text, such as the password dialog, is given by its caption.
    QStringList shown() {
        QStringList texts;
        for (const Prompts::Shown& s : Prompts::TakeShown())
            texts << (s.text.isEmpty() ? s.caption : s.text);
        return texts;
    }

private slots:
    void initTestCase() {
        Prompts::SetUnattended(true);
        // One digest for every catalogue: each costs a deliberate moment.
        stored = MakeStoredPassword(password);
    }
    void init() {
        // Names loaded in this order; the tree sorts folders first, then by name.
        cat = std::make_unique<TestCatalogue>();
        const qint32 cats = cat->addFolder(0, QStringLiteral("Cats"));
        cat->addPicture(cats, QStringLiteral("black cat"), "", ".x");
        cat->addPicture(cats, QStringLiteral("CAT nap"), "", ".x");
        // The only locked folder; its picture is found like the others, but showing it asks for
        // the password.
        const qint32 locked = cat->addFolder(0, QStringLiteral("Vault"), ikLockedFolder, stored);
        cat->addPicture(locked, QStringLiteral("Secret Cat"), "", ".x");
        cat->addPicture(0, QStringLiteral("ｃａｔ full"), "", ".x");
        cat->addPicture(0, QStringLiteral("猫咪 cat"), "", ".x");
        cat->addPicture(0, QStringLiteral("dog "), "", ".x");
        cat->addPicture(0, QStringLiteral("Äpfel ä"), "", ".x");
        cat->addPicture(0, QStringLiteral("smile ") + Emoji, "", ".x");
        // Comes last, so that the window starts on the complete catalogue.
        start();
    }
    void cleanup() {
        // An answer still queued means that a dialog the test counted on never opened; it would
        // otherwise be given to a dialog of the next test.
        QCOMPARE(Prompts::PendingAnswers(), 0);
        form.reset();
        cat.reset();
    }

    void folding_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // In tree order: the two pictures in Cats, the one in Vault, then the top-level picture,
        // since folders sort before pictures.
        const QStringList allCats{"black cat", "CAT nap", "Secret Cat", "猫咪 cat"};
        QTest::newRow("small letters find any case") << "cat" << allCats;
        QTest::newRow("capitals find any case") << "CAT" << allCats;
        QTest::newRow("mixed") << "cAt" << allCats;
        QTest::newRow("full-width only exactly") << "ｃａｔ" << QStringList{"ｃａｔ full"};
        QTest::newRow("full-width capitals do not fold") << "ＣＡＴ" << QStringList{};
        QTest::newRow("Chinese") << "猫咪" << QStringList{"猫咪 cat"};
        QTest::newRow("letters outside A-Z do not fold") << "ä" << QStringList{"Äpfel ä"};
        QTest::newRow("Ä stays Ä") << "äpfel" << QStringList{};
        QTest::newRow("trailing space") << "dog " << QStringList{"dog "};
        // The key is not trimmed: "CAT nap" has a space after the letters, while "black cat",
        // "Secret Cat" and "猫咪 cat" end without one.
        QTest::newRow("space inside only") << "cat " << QStringList{"CAT nap"};
        QTest::newRow("folders are never listed") << "vault" << QStringList{};
        QTest::newRow("emoji") << Emoji << QStringList{"smile " + Emoji};
        QTest::newRow("only spaces") << "  " << QStringList{};
        QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('c')) << QStringList{};
    }

    void folding() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        // Top to bottom of the whole tree, collapsed and locked folders included.
        QCOMPARE(search(text), found);
        QCOMPARE(shown(), QStringList{});
        QVERIFY(form->control<QPushButton>("Button1")->isEnabled());
        // A search leaves no result selected, so it neither shows a picture nor asks for a
        // folder's password by itself.
        QVERIFY(!CurrentNode(form->TreeView3()) || !CurrentNode(form->TreeView3())->isSelected());
    }

    void foldsOnlyAsciiLetters() {
        // The signs @ [ ` { stand directly beside the two letter ranges. A range one too wide
        // would show here: adding 32 turns @ (64) into ` (96) and [ (91) into {, which is 123.
        QCOMPARE(FoldAsciiLetters(u"AZaz@[`{ÀÄＡ猫"), QStringLiteral("azaz@[`{ÀÄＡ猫"));
        QVERIFY(ContainsFolded(u"xYz", u"xyz"));
        QVERIFY(!ContainsFolded(u"xyz", u"XYZ")); // the key comes folded
        QVERIFY(ContainsFolded(u"", u""));
        QVERIFY(!ContainsFolded(u"", u"a"));
    }

    void emptyTextKeepsTheResults() {
        QCOMPARE(search(QStringLiteral("nap")), QStringList{"CAT nap"});
        // An empty key would match every name, as ContainsFolded finds it even in an empty text.
        // The command leaves the list alone instead.
        QCOMPARE(search(QString()), QStringList{"CAT nap"});
    }

    void enterStartsIt() {
        // A widget has the keyboard focus only in the active window, so the check of hasFocus()
        // below depends on this.
        QApplication::setActiveWindow(&form->form());
        form->windowCommands().SearchMenuClick();
        QVERIFY(form->Edit1()->hasFocus());
        QTest::keyClicks(form->Edit1(), QStringLiteral("nap"));
        QTest::keyClick(form->Edit1(), Qt::Key_Return);
        QCOMPARE(Texts(form->TreeView3()), QStringList{"CAT nap"});
        // Anywhere on the page, the results list included, but not on another tab.
        form->Edit1()->setText(QStringLiteral("black"));
        form->TreeView3()->setFocus();
        // Key_Enter is the key on the number pad, Key_Return the main one; both have to start the
        // search.
        QTest::keyClick(form->TreeView3(), Qt::Key_Enter);
        QCOMPARE(Texts(form->TreeView3()), QStringList{"black cat"});
        form->windowCommands().VFmenuClick();
        form->Edit1()->setText(QStringLiteral("smile"));
        form->TreeView1()->setFocus();
        QTest::keyClick(form->TreeView1(), Qt::Key_Return);
        // The list still holds the previous result although Edit1 now says "smile", which shows
        // that Return on the catalogue tab started no search.
        QCOMPARE(Texts(form->TreeView3()), QStringList{"black cat"});
        // And the button.
        form->windowCommands().SearchMenuClick();
        form->Edit1()->setText(QStringLiteral("dog"));
        QTest::mouseClick(form->control<QPushButton>("Button1"), Qt::LeftButton);
        QCOMPARE(Texts(form->TreeView3()), QStringList{"dog "});
    }

    void resultsInsideLockedFoldersAsk() {
        search(QStringLiteral("cat"));
        form->windowCommands().SearchMenuClick();
        // Queued first, because the password dialog opens inside SetCurrent.
        Answers::Cancel();
        SetCurrent(form->TreeView3(), result(2)); // Secret Cat
        QCOMPARE(shown(), QStringList{"访问"});
        QCOMPARE(form->Memo1()->toPlainText(), QString());
        SetCurrent(form->TreeView3(), result(0));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("black cat.x"));
        // A result in an open folder was shown in between without a question; coming back to the
        // locked one asks again, and this time the password is given.
        Answers::Passwords({password}, {"Edit1"});
        SetCurrent(form->TreeView3(), result(2));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("Secret Cat.x"));
        // Locating it asks again, and opens the folder.
        Answers::Passwords({password}, {"Edit1"});
        form->Item("SearchToTreeTabPMenu")->trigger();
        QCOMPARE(form->PageControl1()->currentIndex(), 0);
        // The menu's check mark stays on the search page although the catalogue tab is now in
        // front.
        QVERIFY(form->Item("SearchMenu")->isChecked());
        QCOMPARE(form->selected(), node(QStringLiteral("Secret Cat")));
    }

    void toBookmarksTwice() {
        search(QStringLiteral("nap"));
        form->windowCommands().SearchMenuClick();
        SetCurrent(form->TreeView3(), result(0));
        form->Item("SearchToBMpmenu")->trigger();
        // The second time goes straight to the handler. Both ways list the picture, with no check
        // for duplicates, and the search page stays in front.
        form->commands<SearchCommands>().SearchToBMpmenuClick();
        QCOMPARE(form->PageControl1()->currentIndex(), 2);
        QCOMPARE(Texts(form->TreeView2()), (QStringList{"CAT nap", "CAT nap"}));
        // Read from the database, so this proves that the mark was written and not just shown in
        // the list.
        QVERIFY(ReadItemRow(cat->db(), result(0)->id())->bmark);
    }

    void rightClickEnablesTheMenu() {
        search(QStringLiteral("cat"));
        form->windowCommands().SearchMenuClick();
        QTreeView* list = form->TreeView3();
        QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                          ItemRect(list, result(1)).center());
        // An open pop-up menu would take the next mouse click, so it is closed first.
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QCOMPARE(CurrentNode(list), result(1));
        QCOMPARE(form->Memo1()->toPlainText(), QStringLiteral("CAT nap.x"));
        QVERIFY(form->Item("SearchToTreeTabPMenu")->isEnabled());
        QVERIFY(form->Item("SearchToBMpmenu")->isEnabled());
        // Five pixels above the lower edge is blank space below the four results. The current
        // result stays, but the menu's commands must be off, as the click hit no item.
        QTest::mouseClick(list->viewport(), Qt::RightButton, {},
                          QPoint(5, list->viewport()->height() - 5));
        if (QWidget* open = QApplication::activePopupWidget())
            open->close();
        QCOMPARE(CurrentNode(list), result(1));
        QVERIFY(!form->Item("SearchToTreeTabPMenu")->isEnabled());
        QVERIFY(!form->Item("SearchToBMpmenu")->isEnabled());
        // The Delete key and the delete command do nothing here.
        QTest::keyClick(list, Qt::Key_Delete);
        form->commands<FolderCommands>().DelMenuClick();
        // All four results are still there, and no confirmation was asked for.
        QCOMPARE(TopLevelCount(list), 4);
        QCOMPARE(shown(), QStringList{});
    }

    void resultOfADeletedPicture() {
        search(QStringLiteral("smile"));
        Node smile = node(QStringLiteral("smile ") + Emoji);
        // Noted before the deletion, as the node may not be used after it. The search ran earlier
        // still, so its result goes on carrying this ID.
        const qint32 id = smile->id();
        form->select(smile);
        Answers::Yes();
        form->commands<FolderCommands>().DelMenuClick();
        // A new item takes the ID.
        form->select(node(QStringLiteral("Cats")));
        Answers::Text(QStringLiteral("newcomer"));
        form->commands<FolderCommands>().SFolderMenuClick();
        // The case under test depends on this: the stale result's ID now belongs to a folder,
        // which must not be taken for the deleted picture.
        QCOMPARE(node(QStringLiteral("newcomer"))->id(), id);
        Prompts::TakeShown();
        form->windowCommands().SearchMenuClick();
        SetCurrent(form->TreeView3(), result(0));
        QCOMPARE(shown(), QStringList{"没有图片可显示!"});
        form->commands<SearchCommands>().TreeView3DblClick();
        QCOMPARE(form->PageControl1()->currentIndex(), 2); // locating does nothing
        // Bookmarking it lists it but writes nothing.
        form->commands<SearchCommands>().SearchToBMpmenuClick();
        QCOMPARE(Texts(form->TreeView2()), QStringList{"smile " + Emoji});
        // The row with this ID is now the newcomer's, so a mark written through the stale result
        // would land on the wrong item.
        QVERIFY(!ReadItemRow(cat->db(), id)->bmark);
    }
};

QTEST_MAIN(SearchTest)
#include "test_search.moc"
