// The note pane and the note editor: editing a folder's or a picture's note,
// the editor itself, hiding and showing the pane, its splitter.
#include "store/Statement.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/mainUnit.h"
#include "ui/NoteUnit.h"
#include "ui/PageControl.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QTreeView>

namespace {

// Answers the next dialog, the note editor, by typing text and pressing OK or
// Cancel; keeps what the editor showed.
struct EditorAnswer {
    QString caption;
    QString shownText;
};

void AnswerEditor(std::shared_ptr<EditorAnswer> seen, const QString& text, bool ok) {
    Prompts::AnswerNext([seen, text, ok](QDialog& dialog) {
        auto* editor = qobject_cast<TForm2*>(&dialog);
        if (!editor) {
            qWarning("expected the note editor, got \"%s\"", qPrintable(dialog.windowTitle()));
            return int(QDialog::Rejected);
        }
        seen->caption = editor->windowTitle();
        seen->shownText = editor->Memo1->toPlainText();
        editor->Memo1->setPlainText(text);
        return int(ok ? QDialog::Accepted : QDialog::Rejected);
    });
}

QString StoredNote(Database& db, qint32 id) {
    Statement select(db, "SELECT Note FROM PData WHERE ID = ?");
    select.bind(1, id);
    return select.step() ? select.text(0) : QStringLiteral("<no row>");
}

} // namespace

class NotesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestCatalogue> cat;
    std::unique_ptr<MainWindow> w;
    qint32 folderId = 0;
    qint32 pictureId = 0;

    void start() {
        w = std::make_unique<MainWindow>(cat->path());
        QVERIFY(w->start());
        Prompts::TakeShown();
    }
    void trigger(const char* name) { w->trigger(name); }
    // Drags Splitter2's handle by dy pixels with the mouse, as a user does.
    void dragSplitter(int dy) {
        QSplitterHandle* handle = w->control<QSplitter>("Splitter2")->handle(1);
        const QPoint from = handle->rect().center();
        QTest::mousePress(handle, Qt::LeftButton, {}, from);
        QTest::mouseMove(handle, from + QPoint(0, dy / 2));
        QTest::mouseMove(handle, from + QPoint(0, dy));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, dy));
    }
    int paneHeight() { return w->control<QWidget>("Panel6")->height(); }
    bool checked() { return w->Item("ShowNoteMenu")->isChecked(); }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }

    void init() {
        cat = std::make_unique<TestCatalogue>();
        folderId = cat->addFolder(0, QStringLiteral("folder"));
        pictureId = cat->addPicture(folderId, QStringLiteral("pic"), "x", QStringLiteral(".x"));
        start();
    }
    void cleanup() {
        w.reset();
        cat.reset();
    }

    void editNote_data() {
        QTest::addColumn<bool>("picture");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("ok");
        QTest::newRow("folder, OK") << false << QStringLiteral("新的注释\n第二行") << true;
        QTest::newRow("picture, OK, two line ends") << true << QStringLiteral("a\r\nb\nc") << true;
        QTest::newRow("picture, OK") << true << QStringLiteral("海边") << true;
        QTest::newRow("folder, cancel") << false << QStringLiteral("changed") << false;
        QTest::newRow("picture, cancel") << true << QStringLiteral("changed") << false;
        QTest::newRow("folder, emptied") << false << QString() << true;
        QTest::newRow("picture, emptied") << true << QString() << true;
    }

    // OK writes the whole text to the row and the pane; anything else neither.
    void editNote() {
        QFETCH(bool, picture);
        QFETCH(QString, typed);
        QFETCH(bool, ok);
        const qint32 id = picture ? pictureId : folderId;
        const QString text = picture ? QStringLiteral("pic") : QStringLiteral("folder");
        const QString before = StoredNote(cat->db(), id);
        w->select(w->node(text));
        QCOMPARE(w->Memo1()->toPlainText(), before);

        auto seen = std::make_shared<EditorAnswer>();
        AnswerEditor(seen, typed, ok);
        trigger("NoteMenu");

        QCOMPARE(Prompts::PendingAnswers(), 0);
        QCOMPARE(seen->caption, QStringLiteral("修改注释--[%1]").arg(text));
        QCOMPARE(seen->shownText, before);
        // Line breaks typed are stored as CR LF, shown as lines.
        QString storedForm = typed;
        storedForm.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
            .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        QCOMPARE(StoredNote(cat->db(), id), ok ? storedForm : before);
        QString shownForm = typed;
        shownForm.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(w->Memo1()->toPlainText(), ok ? shownForm : before);
        QVERIFY(w->form().findChildren<TForm2*>().isEmpty()); // the editor is gone
    }

    // Every way to the command reaches the same editor.
    void commandPlaces() {
        w->select(w->node(QStringLiteral("folder")));
        for (const char* name : {"NoteMenu", "NotePopupMenu"}) {
            Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
            trigger(name);
            QCOMPARE(Prompts::PendingAnswers(), 0);
        }
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseClick(w->form().findChild<QWidget*>(QStringLiteral("ToolButton8")),
                          Qt::LeftButton);
        QCOMPARE(Prompts::PendingAnswers(), 0);
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Rejected); });
        QTest::mouseDClick(w->Memo1()->viewport(), Qt::LeftButton);
        QCOMPARE(Prompts::PendingAnswers(), 0);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 4);
        for (const Prompts::Shown& s : shown)
            QCOMPARE(s.caption, QStringLiteral("修改注释--[folder]"));
    }

    void nothingSelected() {
        w->select(nullptr);
        trigger("NoteMenu");
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    // A name loaded longer than 50 bytes is cut in the tree, and so in the caption.
    void captionHoldsTheNodeText() {
        const QString longName = QString(30, QChar(0x6D77)); // 60 GBK bytes
        cat->addPicture(0, longName);
        w.reset();
        start();
        const QString shownText = QString(25, QChar(0x6D77));
        w->select(w->node(shownText));
        auto seen = std::make_shared<EditorAnswer>();
        AnswerEditor(seen, QString(), false);
        trigger("NoteMenu");
        QCOMPARE(seen->caption, QStringLiteral("修改注释--[%1]").arg(shownText));
    }

    // From the bookmark or search tab the catalogue comes to the front and
    // its selected item is the one edited.
    void fromTheOtherTabs_data() {
        QTest::addColumn<int>("tab");
        QTest::newRow("bookmarks") << 1;
        QTest::newRow("search") << 2;
    }
    void fromTheOtherTabs() {
        QFETCH(int, tab);
        w->select(w->node(QStringLiteral("pic")));
        w->PageControl1()->setCurrentIndex(tab);
        QVERIFY(w->Memo1()->toPlainText().isEmpty()); // no selection there
        auto seen = std::make_shared<EditorAnswer>();
        AnswerEditor(seen, QStringLiteral("new"), true);
        trigger("NoteMenu");
        QCOMPARE(w->PageControl1()->currentIndex(), 0);
        QCOMPARE(seen->caption, QStringLiteral("修改注释--[pic]"));
        QCOMPARE(seen->shownText, QStringLiteral("pic.x"));
        QCOMPARE(StoredNote(cat->db(), pictureId), QStringLiteral("new"));
        QCOMPARE(w->Memo1()->toPlainText(), QStringLiteral("new"));
    }

    // A row gone from under the program: no row is made, the pane keeps its text.
    void rowGone() {
        w->select(w->node(QStringLiteral("pic")));
        Statement(cat->db(), "DELETE FROM PData WHERE ID = ?").bind(1, pictureId).run();
        auto seen = std::make_shared<EditorAnswer>();
        AnswerEditor(seen, QStringLiteral("new"), true);
        trigger("NoteMenu");
        QCOMPARE(StoredNote(cat->db(), pictureId), QStringLiteral("<no row>"));
        QCOMPARE(w->Memo1()->toPlainText(), QStringLiteral("pic.x"));
    }

    // Notes written on Windows keep CR LF; both line ends show as lines.
    void windowsLineEnds() {
        Statement(cat->db(), "UPDATE PData SET Note = ? WHERE ID = ?")
            .bind(1, QStringLiteral("第一行\r\n第二行"))
            .bind(2, folderId)
            .run();
        w->select(w->node(QStringLiteral("folder")));
        QCOMPARE(w->Memo1()->document()->blockCount(), 2);
        QCOMPARE(w->Memo1()->toPlainText(), QStringLiteral("第一行\n第二行"));
    }

    // What the person did not touch stays as stored, character for
    // character; line breaks typed are CR LF.
    void untouchedCharactersStay_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("at"); // cursor position in the memo
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        // Shown as: a|b_c^d|e|f (| a block break, _ no-break space, ^ line separator).
        const QString note = QStringLiteral("a\r\nb\u00a0c\u2028d\ne\rf");
        QTest::newRow("no edit") << note << 0 << "" << note;
        QTest::newRow("typed at the end") << note << 11 << "g" << note + "g";
        QTest::newRow("Enter") << note << 4 << "<Return>"
                               << QStringLiteral("a\r\nb\u00a0\r\nc\u2028d\ne\rf");
        QTest::newRow("Shift+Enter")
            << note << 4 << "<Shift+Return>" << QStringLiteral("a\r\nb\u00a0\r\nc\u2028d\ne\rf");
        QTest::newRow("lone LF removed")
            << note << 8 << "<Backspace>" << QStringLiteral("a\r\nb\u00a0c\u2028de\rf");
        QTest::newRow("CR LF removed")
            << note << 1 << "<Delete>" << QStringLiteral("ab\u00a0c\u2028d\ne\rf");
        QTest::newRow("line separator removed")
            << note << 5 << "<Delete>" << QStringLiteral("a\r\nb\u00a0cd\ne\rf");
        QTest::newRow("typed and taken back") << note << 2 << "x<Backspace>" << note;
        QTest::newRow("the first of two breaks removed")
            << QStringLiteral("a\n\r\nb") << 2 << "<Backspace>" << QStringLiteral("a\r\nb");
        QTest::newRow("ends with a line break") << QStringLiteral("a\n") << 0 << ""
                                                << "a\n";
        QTest::newRow("empty, typed") << QString() << 0 << "x<Return>y" << QStringLiteral("x\r\ny");
    }
    void untouchedCharactersStay() {
        QFETCH(QString, stored);
        QFETCH(int, at);
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        TForm2 editor(&w->form());
        editor.setNote(stored);
        QTextCursor cursor = editor.Memo1->textCursor();
        cursor.setPosition(at);
        editor.Memo1->setTextCursor(cursor);
        static const QList<std::tuple<QString, Qt::Key, Qt::KeyboardModifiers>> special = {
            {QStringLiteral("<Return>"), Qt::Key_Return, Qt::NoModifier},
            {QStringLiteral("<Shift+Return>"), Qt::Key_Return, Qt::ShiftModifier},
            {QStringLiteral("<Backspace>"), Qt::Key_Backspace, Qt::NoModifier},
            {QStringLiteral("<Delete>"), Qt::Key_Delete, Qt::NoModifier},
        };
        for (qsizetype i = 0; i < keys.size();) {
            bool done = false;
            for (const auto& [name, key, modifiers] : special) {
                if (QStringView(keys).mid(i).startsWith(name)) {
                    QTest::keyClick(editor.Memo1, key, modifiers);
                    i += name.size();
                    done = true;
                }
            }
            if (!done)
                QTest::keyClicks(editor.Memo1, keys.mid(i++, 1));
        }
        QCOMPARE(editor.note(), expected);
    }

    // OK without an edit stores nothing new: the stored bytes stay.
    void okWithoutAnEdit() {
        const QString note = QStringLiteral("第一行\r\n\u00a0第二行\u2028第三行\n");
        Statement(cat->db(), "UPDATE PData SET Note = ? WHERE ID = ?")
            .bind(1, note)
            .bind(2, pictureId)
            .run();
        w->select(w->node(QStringLiteral("pic")));
        Prompts::AnswerNext([](QDialog&) { return int(QDialog::Accepted); });
        trigger("NoteMenu");
        QCOMPARE(StoredNote(cat->db(), pictureId), note);
        // And a second time, from what the pane holds now.
        Prompts::AnswerNext([](QDialog& dialog) {
            QTest::keyClicks(static_cast<TForm2&>(dialog).Memo1, QStringLiteral("!"));
            return int(QDialog::Accepted);
        });
        trigger("NoteMenu");
        QCOMPARE(StoredNote(cat->db(), pictureId), QStringLiteral("!") + note);
    }

    // The real editor: size, controls, Enter on OK and Esc.
    void editorDialog() {
        TForm2 editor(&w->form());
        QCOMPARE(editor.windowTitle(), QStringLiteral("修改注释"));
        editor.layout()->activate();
        QCOMPARE(editor.Memo1->size(), QSize(325, 172));
        QCOMPARE(editor.Panel1->height(), 41);
        QCOMPARE(editor.Memo1->lineWrapMode(), QPlainTextEdit::WidgetWidth);
        QCOMPARE(editor.Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(editor.Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(!editor.Memo1->isReadOnly());
        QCOMPARE(editor.Button1->text(), QStringLiteral("确定"));
        QCOMPARE(editor.Button1->geometry(), QRect(120, 8, 75, 25));
        QCOMPARE(editor.Button2->text(), QStringLiteral("取消"));
        QCOMPARE(editor.Button2->geometry(), QRect(208, 8, 75, 25));
        QVERIFY(editor.Button1->isDefault());
        QCOMPARE(editor.font().pixelSize(), 13);

        QWidget* focus = nullptr;
        bool exposed = false;
        QTimer::singleShot(0, &editor, [&] {
            exposed = QTest::qWaitForWindowExposed(&editor);
            focus = editor.focusWidget();
            QTest::keyClicks(editor.Memo1, QStringLiteral("ab"));
            QTest::keyClick(editor.Memo1, Qt::Key_Escape);
        });
        QCOMPARE(editor.exec(), int(QDialog::Rejected));
        QCOMPARE(focus, editor.Memo1);
        QCOMPARE(editor.Memo1->toPlainText(), QStringLiteral("ab"));
        QTimer::singleShot(0, &editor, [&] {
            exposed = exposed && QTest::qWaitForWindowExposed(&editor);
            editor.Button1->setFocus();
            QTest::keyClick(editor.Button1, Qt::Key_Return);
        });
        QCOMPARE(editor.exec(), int(QDialog::Accepted));
        QVERIFY(exposed);
    }

    // The menu item hides the pane to 1 pixel and shows it at 180 again.
    void hideAndShow() {
        QCOMPARE(paneHeight(), 120);
        QVERIFY(checked());
        const int column = w->control<QSplitter>("Splitter2")->height();
        trigger("ShowNoteMenu");
        QVERIFY(!checked());
        QCOMPARE(paneHeight(), 1);
        QVERIFY(w->control<QWidget>("Panel6")->isVisible());
        QCOMPARE(w->PageControl1()->height() + w->control<QSplitter>("Splitter2")->handleWidth() +
                     1,
                 column);
        trigger("ShowNoteMenu");
        QVERIFY(checked());
        QCOMPARE(paneHeight(), 180);
        QCOMPARE(w->PageControl1()->height() + w->control<QSplitter>("Splitter2")->handleWidth() +
                     180,
                 column);
    }

    // A drag leaving 180 pixels or less snaps the pane shut and clears the
    // mark; a drag up shows it and sets the mark; the tabs keep 180 pixels.
    void splitterDrags() {
        w->form().resize(761, 700);
        QCoreApplication::processEvents();
        const int column = w->control<QSplitter>("Splitter2")->height() -
                           w->control<QSplitter>("Splitter2")->handleWidth();
        dragSplitter(-100); // 120 + 100: above the minimum
        QCOMPARE(paneHeight(), 220);
        QVERIFY(checked());
        dragSplitter(50); // 170
        QCOMPARE(paneHeight(), 0);
        QVERIFY(!checked());
        dragSplitter(-250); // from 0 to 250
        QCOMPARE(paneHeight(), 250);
        QVERIFY(checked());
        dragSplitter(-(column - 250 - 100)); // the tabs would keep only 100
        QCOMPARE(w->PageControl1()->height(), 180);
        QCOMPARE(paneHeight(), column - 180);
        QVERIFY(checked());
        // The menu item still shows the pane at 180 after a snap.
        dragSplitter(column); // all the way down
        QCOMPARE(paneHeight(), 0);
        trigger("ShowNoteMenu");
        QCOMPARE(paneHeight(), 180);
        QVERIFY(checked());
    }

    // The pane follows the shown item while hidden.
    void hiddenPaneFollows() {
        trigger("ShowNoteMenu");
        w->select(w->node(QStringLiteral("pic")));
        QCOMPARE(w->Memo1()->toPlainText(), QStringLiteral("pic.x"));
        QVERIFY(w->Memo1()->isReadOnly());
    }
};

QTEST_MAIN(NotesTest)
#include "test_notes.moc"
