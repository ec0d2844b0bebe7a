// Start-up with and without a program password, the password command, and
// start-up on files that are not catalogues.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/LongWork.h"
#include "catalogue/ThumbnailSource.h"
#include "picture/JpegCodec.h"
#include "store/CatalogueKey.h"
#include "store/CipherSettings.h"
#include "store/ItemRows.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/FolderGrid.h"
#include "ui/FolderGridModel.h"
#include "ui/LogonUnit.h"
#include "ui/PasswordBox.h"
#include "ui/RekeyProgress.h"
#include "ui/SetupPassUnit.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <thread>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeView>

// How the sign-in dialog is answered: not expected, cancelled, or the typed password given.
enum class Logon { NotAsked, Cancel, Type };
Q_DECLARE_METATYPE(Logon)

// The dialogs that take a password out of their boxes.
enum class PasswordDialog {
    SignIn,
    KeyedSignIn,
    PasswordCommand,
    PasswordMismatch,
    PasswordCancelled,
    FolderLock,
    FolderAccess
};
Q_DECLARE_METATYPE(PasswordDialog)

namespace {

// Start-up on a FIFO must never wait for a writer. Should it wait anyway,
// this opens the FIFO's other end after a few seconds and writes into it, so
// that a reader blocked in open() or read() goes on and the test can fail.
class FifoWatchdog {
public:
    explicit FifoWatchdog(QByteArray path) : path_(std::move(path)), thread_([this] { run(); }) {}
    ~FifoWatchdog() {
        done_ = true;
        thread_.join();
    }
    bool hadToWake() const { return woke_; }

private:
    void run() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (std::chrono::steady_clock::now() < deadline)
                continue;
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                woke_ = true;
                const char junk[4096] = {};
                (void)!::write(fd, junk, sizeof junk);
                ::close(fd);
            }
        }
    }
    QByteArray path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> woke_{false};
    std::thread thread_;
};

} // namespace

class StartupTest : public QObject {
    Q_OBJECT

    // Starts a main window on the catalogue; returns whether start-up admitted the user.
    static bool Start(MainWindow& form) { return form.create(); }

    // Types each character as a key press, as a person (or an input method) would.
    static bool WriteAll(const QString& path, const QByteArray& bytes) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray ReadAll(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Fills the named boxes of the next dialog with text of their own (as
    // typing makes it), keeps a second hold on each box's text, and answers.
    static void FillAndHold(const QStringList& texts, const QStringList& boxes, int result,
                            QStringList& held) {
        Prompts::AnswerNext([texts, boxes, result, &held](QDialog& dialog) {
            for (int i = 0; i < texts.size(); ++i) {
                auto* box = dialog.findChild<QLineEdit*>(boxes.at(i));
                box->setText(QString(texts.at(i).constData(), texts.at(i).size()));
                held << box->text();
            }
            return result;
        });
    }

    static void Type(QWidget* box, const QString& text) {
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void init() { Prompts::TakeShown(); }
    void cleanup() { QCOMPARE(Prompts::PendingAnswers(), 0); }

    void signIn_data() {
        QTest::addColumn<QString>("stored"); // "digest:" + password, or a plain value
        QTest::addColumn<Logon>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("no password") << "" << Logon::NotAsked << "" << true;
        QTest::newRow("cancelled") << "digest:pw" << Logon::Cancel << "" << false;
        QTest::newRow("wrong") << "digest:pw" << Logon::Type << "PW" << false;
        QTest::newRow("empty typed") << "digest:pw" << Logon::Type << "" << false;
        QTest::newRow("right") << "digest:pw" << Logon::Type << "pw" << true;
        QTest::newRow("older plain value") << "Plain1" << Logon::Type << "Plain1" << true;
        QTest::newRow("older plain, other case") << "Plain1" << Logon::Type << "plain1" << false;
    }
    void signIn() {
        QFETCH(QString, stored);
        QFETCH(Logon, answer);
        QFETCH(QString, typed);
        QFETCH(bool, admitted);
        TestCatalogue cat;
        cat.addPicture(cat.addFolder(0, QStringLiteral("folder")), QStringLiteral("pic"));
        if (stored.startsWith(QLatin1String("digest:")))
            StoreProgramPassword(cat.db(), MakeStoredPassword(stored.mid(7)));
        else if (!stored.isEmpty())
            StoreProgramPassword(cat.db(), stored);
        if (answer == Logon::Cancel)
            Answers::Cancel();
        if (answer == Logon::Type)
            Answers::Passwords({typed}, {"Edit1"});

        MainWindow form(cat.path());
        QCOMPARE(Start(form), admitted);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(),
                 answer == Logon::NotAsked ? 0 : 1); // one attempt, no message after it
        if (answer != Logon::NotAsked)
            QCOMPARE(shown.first().caption, QStringLiteral("登陆"));
        // Refused: nothing loaded and nothing reachable; admitted: the catalogue is there.
        QCOMPARE(TopLevelCount(form.TreeView1()), admitted ? 1 : 0);
        QCOMPARE(form.context().store->isOpen(), admitted);
        QCOMPARE(form.statusPanel(StatusPanel::Folders)->text(),
                 admitted ? QStringLiteral("1") : QString());
    }

    void emptyFirstRowMeansNoPassword() {
        TestCatalogue cat;
        StoreProgramPassword(cat.db(), QString());
        Statement(cat.db(), "INSERT INTO PassW (Pass) VALUES ('ignored')").run();
        MainWindow form(cat.path());
        QVERIFY(Start(form));
        QVERIFY(Prompts::TakeShown().isEmpty());
    }

    void logonDialogLooksRight() {
        TLogonForm logon(nullptr);
        QCOMPARE(logon.windowTitle(), QStringLiteral("登陆"));
        QCOMPARE(logon.size(), QSize(202, 88));
        QCOMPARE(logon.Label1->text(), QStringLiteral("密码:"));
        QCOMPARE(logon.Edit1->echoMode(), QLineEdit::Password);
        QVERIFY(logon.Button1->isDefault());
        TPassForm pass(nullptr);
        QCOMPARE(pass.windowTitle(), QStringLiteral("密码设定"));
        QCOMPARE(pass.size(), QSize(263, 110));
        QCOMPARE(pass.Edit1->nextInFocusChain(), pass.Edit2);
        QCOMPARE(pass.Edit2->nextInFocusChain(), pass.Edit3);
    }

    // The boxes take 20 bytes of GBK: 20 Latin letters or 10 Chinese characters.
    void passwordBoxesStopAtTwentyBytes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::newRow("latin") << QString(25, QLatin1Char('k')) << QString(20, QLatin1Char('k'));
        QTest::newRow("chinese") << QString(12, QChar(0x5BC6)) << QString(10, QChar(0x5BC6));
        QTest::newRow("mixed") << QStringLiteral("a") + QString(10, QChar(0x5BC6))
                               << QStringLiteral("a") + QString(9, QChar(0x5BC6));
    }
    void passwordBoxesStopAtTwentyBytes() {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TPassForm form(nullptr);
        for (QLineEdit* box : {form.Edit1, form.Edit2, form.Edit3}) {
            Type(box, typed);
            QCOMPARE(box->text(), kept);
        }
        TLogonForm logon(nullptr);
        Type(logon.Edit1, typed);
        QCOMPARE(logon.Edit1->text(), kept);
    }

    // A paste keeps what fits where it goes, the text around it whole.
    void passwordBoxesKeepWhatFitsOfAPaste_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("kept");
        const QChar fang(0x8BBF), wen(0x95EE);
        const QString elevenChinese = QString(11, fang); // 22 bytes
        QTest::newRow("22 bytes into an empty box")
            << QString() << 0 << elevenChinese << QString(10, fang);
        QTest::newRow("never half a character")
            << QString() << 0 << QStringLiteral("a") + elevenChinese
            << QStringLiteral("a") + QString(9, fang);
        QTest::newRow("into the middle")
            << QStringLiteral("abcd") << 2 << QString(10, wen)
            << QStringLiteral("ab") + QString(8, wen) + QStringLiteral("cd");
        QTest::newRow("a full box takes nothing")
            << QString(20, QLatin1Char('k')) << 0 << QStringLiteral("xy")
            << QString(20, QLatin1Char('k'));
        QTest::newRow("a long text")
            << QString() << 0 << QString(100000, QLatin1Char('p')) << QString(20, QLatin1Char('p'));
    }
    void passwordBoxesKeepWhatFitsOfAPaste() {
        QFETCH(QString, before);
        QFETCH(int, cursor);
        QFETCH(QString, pasted);
        QFETCH(QString, kept);
        TPassForm form(nullptr);
        TLogonForm logon(nullptr);
        for (QLineEdit* box : {logon.Edit1, form.Edit1, form.Edit2, form.Edit3}) {
            box->setText(before);
            box->setCursorPosition(cursor);
            QApplication::clipboard()->setText(pasted);
            box->paste();
            QCOMPARE(box->text(), kept);
            QVERIFY(box->hasAcceptableInput());
        }
    }

    void passwordCommand_data() {
        QTest::addColumn<QString>("current");   // program password before, empty for none
        QTest::addColumn<bool>("keyed");        // the file is keyed from it (else a legacy file)
        QTest::addColumn<QStringList>("typed"); // old, new, confirmation; empty list: cancel
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("after"); // the password the next start asks for
        const QString ok = QStringLiteral("密码修改成功!");
        const QString mismatch = QStringLiteral("新密码不匹配!");
        const QString wrong = QStringLiteral("密码不正确!");
        const QString chinese(10, QChar(0x5BC6)); // 20 GBK bytes
        QTest::newRow("set while none")
            << "" << false << QStringList{"", "neu", "neu"} << ok << "Information"
            << "neu";
        QTest::newRow("old typed while none")
            << "" << false << QStringList{"x", "neu", "neu"} << wrong << "Error"
            << "";
        QTest::newRow("remove while none")
            << "" << false << QStringList{"", "", ""} << ok << "Information"
            << "";
        QTest::newRow("both wrong: mismatch only")
            << "alt" << false << QStringList{"bad", "n1", "n2"} << mismatch << "Warning"
            << "alt";
        QTest::newRow("change legacy")
            << "alt" << false << QStringList{"alt", "neu", "neu"} << ok << "Information"
            << "neu";
        QTest::newRow("change keyed") << "alt" << true << QStringList{"alt", chinese, chinese} << ok
                                      << "Information" << chinese;
        QTest::newRow("wrong old, keyed")
            << "alt" << true << QStringList{"ALT", "neu", "neu"} << wrong << "Error"
            << "alt";
        QTest::newRow("wrong old, legacy")
            << "alt" << false << QStringList{"ALT", "neu", "neu"} << wrong << "Error"
            << "alt";
        QTest::newRow("remove legacy")
            << "alt" << false << QStringList{"alt", "", ""} << ok << "Information"
            << "";
        QTest::newRow("remove keyed")
            << "alt" << true << QStringList{"alt", "", ""} << ok << "Information"
            << "";
        QTest::newRow("twenty bytes")
            << "" << false << QStringList{"", "12345678901234567890", "12345678901234567890"} << ok
            << "Information"
            << "12345678901234567890";
        QTest::newRow("cancelled keyed") << "alt" << true << QStringList{} << ""
                                         << ""
                                         << "alt";
    }
    // After the command the file is checked with the store's own open: keyed
    // from the password now set (and closed to the build key), or under the
    // build key when there is none, or unchanged when the command changed nothing.
    void passwordCommand() {
        QFETCH(QString, current);
        QFETCH(bool, keyed);
        QFETCH(QStringList, typed);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(QString, after);
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("kept"));
        if (keyed)
            KeyWithPassword(cat.db(), current);
        else
            StoreProgramPassword(cat.db(), MakeStoredPassword(current));
        const QString before = ReadProgramPassword(cat.db());
        // The window replaces the file; a connection kept open would stay on the old one.
        cat.db().close();
        {
            if (!current.isEmpty())
                Answers::Passwords({current}, {"Edit1"});
            MainWindow form(cat.path());
            QVERIFY(Start(form));
            Prompts::TakeShown();
            if (typed.isEmpty()) {
                Answers::Cancel();
            } else {
                Answers::Passwords(typed);
                Answers::Ok();
            }
            form.trigger("PassMenu");
            const QList<Prompts::Shown> shown = Prompts::TakeShown();
            QCOMPARE(shown.size(), typed.isEmpty() ? 1 : 2);
            QCOMPARE(shown.first().caption, QStringLiteral("密码设定"));
            if (!typed.isEmpty()) {
                QVERIFY2(shown.last().caption == caption, qPrintable(shown.last().text));
                QCOMPARE(shown.last().text, message);
            }
            // The window goes on with the file as it is now.
            QCOMPARE(CountItems(*form.context().store, CountKind::Folders), 1);
        }
        const bool keyedAfter =
            message == QStringLiteral("密码修改成功!") ? !after.isEmpty() : keyed;
        if (keyedAfter)
            QVERIFY_THROWS_EXCEPTION(WrongKey, Database().open(cat.path(), DatabasePassword()));
        Database db;
        db.open(cat.path(), KeyFor(cat.path(), keyedAfter ? after : QString()));
        const QString stored = ReadProgramPassword(db);
        if (after == current)
            QCOMPARE(stored, before); // nothing written
        QVERIFY(after.isEmpty() ? stored.isEmpty() : PasswordMatches(after, stored));
        QVERIFY(!QFile::exists(RekeyCopyPath(cat.path())));
        db.close();
        // The next start asks for the new password, or asks nothing.
        if (!after.isEmpty())
            Answers::Passwords({after}, {"Edit1"});
        MainWindow next(cat.path());
        QVERIFY(Start(next));
        QCOMPARE(Prompts::TakeShown().size(), after.isEmpty() ? 0 : 1);
        QCOMPARE(TopLevelCount(next.TreeView1()), 1);
    }

    // The password set, changed, removed or the change cancelled while the
    // window goes on laying out its views and asking for thumbnails: its
    // connection stays closed from the start of the work to its end, and
    // what is asked meanwhile reads nothing: no error, no folder taken for
    // empty, and every thumbnail made once the file is back, under the key
    // the file then has.
    void passwordChangeLeavesTheFileToTheWorker_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("cancel");
        QTest::newRow("set") << ""
                             << "neu" << false;
        QTest::newRow("change") << "alt"
                                << "neu" << false;
        QTest::newRow("remove") << "alt"
                                << "" << false;
        QTest::newRow("cancelled") << "alt"
                                   << "neu" << true;
    }
    void passwordChangeLeavesTheFileToTheWorker() {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(bool, cancel);
        TestCatalogue cat;
        const qint32 album = cat.addFolder(0, QStringLiteral("album"));
        const QByteArray jpeg = EncodeJpeg(Pictures::Detailed(320, 240), 85);
        for (int i = 0; i < 3; ++i)
            cat.addPicture(album, QStringLiteral("p%1").arg(i), jpeg);
        const qint32 outer = cat.addFolder(0, QStringLiteral("outer"));
        const qint32 deep =
            cat.addPicture(cat.addFolder(outer, QStringLiteral("inner")), QStringLiteral("deep"));
        if (!current.isEmpty())
            KeyWithPassword(cat.db(), current);
        cat.db().close();
        if (!current.isEmpty())
            Answers::Passwords({current}, {"Edit1"});
        MainWindow form(cat.path());
        QVERIFY(form.start());
        Prompts::TakeShown();
        form.select(form.node(QStringLiteral("album")));
        const CommandContext& context = form.context();
        FolderGridModel& tiles = context.grid->gridModel();
        const auto allShown = [&] {
            for (int row = 0; row < tiles.rowCount(); ++row)
                if (tiles.index(row).data(FolderGridModel::StateRole).toInt() !=
                    FolderGridModel::Shown)
                    return false;
            return tiles.rowCount() == 3;
        };
        QTRY_VERIFY(allShown());
        CatalogueItems& items = form.catalogue().items();
        auto* tree = static_cast<CatalogueTreeModel*>(form.TreeView1()->model());
        QVERIFY(!items.records().isRead(outer));

        // While the work runs the window's thread keeps looking, as its
        // timers and layouts do.
        bool closedWhileBusy = true;
        QTimer looking;
        looking.setInterval(1);
        connect(&looking, &QTimer::timeout, this, [&] {
            if (context.work->busy())
                closedWhileBusy = closedWhileBusy && !context.store->isOpen();
            tree->rowCount(tree->indexOf(outer));
            items.contains(deep);
        });
        connect(context.work, &LongWork::fileAway, this, [&] {
            if (cancel)
                context.work->cancel(); // as the progress dialog's Cancel does
            QVERIFY(!context.store->isOpen());
            // A view lays out the folder not read yet; the grid asks for all
            // its tiles again, as its retry of a busy one does.
            QCOMPARE(tree->rowCount(tree->indexOf(outer)), 0);
            QVERIFY(!items.contains(deep));
            tiles.setFolder(0);
            tiles.setFolder(album);
            looking.start();
        });
        Answers::Passwords({current, next, next});
        if (!cancel)
            Answers::Ok();
        form.trigger("PassMenu");
        looking.stop();
        QVERIFY(closedWhileBusy);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), cancel ? 1 : 2);
        if (!cancel)
            QCOMPARE(shown.last().text, QStringLiteral("密码修改成功!"));
        QVERIFY(context.store->isOpen());
        QVERIFY(context.store->holdsLock());
        QVERIFY(!items.storeAway());
        QCOMPARE(tree->rowCount(tree->indexOf(outer)), 1);
        QVERIFY(items.contains(deep));
        QTRY_VERIFY(allShown());
        const QString now = cancel ? current : next;
        QVERIFY(PasswordMatches(now, ReadProgramPassword(*context.store)));
        Database reader;
        reader.open(cat.path(), KeyFor(cat.path(), now));
        QCOMPARE(CountItems(reader, CountKind::Folders), 3);
    }

    // A file keyed from the password: the sign-in's password opens it, or the
    // program ends without a message, one attempt only.
    void keyedSignIn_data() {
        QTest::addColumn<Logon>("answer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("admitted");
        QTest::newRow("right") << Logon::Type << QString(10, QChar(0x5BC6)) << true;
        QTest::newRow("wrong") << Logon::Type << QString(9, QChar(0x5BC6)) << false;
        QTest::newRow("empty") << Logon::Type << QString() << false;
        QTest::newRow("cancelled") << Logon::Cancel << QString() << false;
    }
    void keyedSignIn() {
        QFETCH(Logon, answer);
        QFETCH(QString, typed);
        QFETCH(bool, admitted);
        TestCatalogue cat;
        cat.addPicture(cat.addFolder(0, QStringLiteral("folder")), QStringLiteral("pic"));
        KeyWithPassword(cat.db(), QString(10, QChar(0x5BC6)));
        cat.db().close();
        if (answer == Logon::Cancel)
            Answers::Cancel();
        else
            Answers::Passwords({typed}, {"Edit1"});
        MainWindow form(cat.path());
        QCOMPARE(Start(form), admitted);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("登陆"));
        QCOMPARE(form.context().store->isOpen(), admitted);
        QCOMPARE(TopLevelCount(form.TreeView1()), admitted ? 1 : 0);
        QCOMPARE(form.statusPanel(StatusPanel::Pictures)->text(),
                 admitted ? QStringLiteral("1") : QString());
    }

    // A damaged password-keyed file: what can be told apart is reported as
    // damage, never taken for a wrong password.
    void damagedKeyedFile_data() {
        QTest::addColumn<int>("keptPages"); // the file cut after this many pages
        QTest::addColumn<bool>("signIn");   // asked for the password first
        QTest::newRow("shorter than its first page") << 0 << false;
        QTest::newRow("only its first page") << 1 << true;
    }
    void damagedKeyedFile() {
        QFETCH(int, keptPages);
        QFETCH(bool, signIn);
        TestCatalogue cat;
        const qint32 folder = cat.addFolder(0, QStringLiteral("folder"));
        for (int i = 0; i < 4; ++i)
            cat.addPicture(folder, QStringLiteral("pic%1").arg(i),
                           QByteArray(30000, char('a' + i)));
        KeyWithPassword(cat.db(), QStringLiteral("pw"));
        cat.db().close();
        QFile file(cat.path());
        QVERIFY(file.resize(keptPages == 0 ? 1000 : keptPages * CipherSettings::PageSize));
        if (signIn)
            Answers::Passwords({"pw"}, {"Edit1"});
        MainWindow form(cat.path());
        QVERIFY(Start(form)); // not ended silently: the window opens and tells
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), signIn ? 2 : 1);
        if (signIn)
            QCOMPARE(shown.first().caption, QStringLiteral("登陆"));
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.last().text.contains(QStringLiteral("损坏")), qPrintable(shown.last().text));
        QVERIFY(shown.last().text.contains(cat.path()));
    }

    // Re-keying that cannot write beside the catalogue, or whose disk fills
    // half-way through the copy (on the worker): the error says so, the
    // password and the file stay as they were, and the window goes on.
    void failedRekeyKeepsTheOldFile_data() {
        QTest::addColumn<bool>("diskFull");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only directory") << false << QStringLiteral("不可写");
        QTest::newRow("disk full half-way") << true << QString();
    }
    void failedRekeyKeepsTheOldFile() {
        QFETCH(bool, diskFull);
        QFETCH(QString, says);
        TestCatalogue cat;
        for (int i = 0; i < 50; ++i)
            cat.addPicture(0, QStringLiteral("p%1").arg(i), QByteArray(4000, char(i)));
        KeyWithPassword(cat.db(), QStringLiteral("old"));
        cat.db().close();
        Answers::Passwords({"old"}, {"Edit1"});
        MainWindow form(cat.path());
        QVERIFY(Start(form));
        Prompts::TakeShown();
        const QByteArray before = ReadAll(cat.path());
        std::function<void()> undo;
        if (diskFull) {
            // A file may grow to half the catalogue and no further, as on a
            // disk that fills while the copy is written.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit half = old;
            half.rlim_cur = rlim_t(before.size() / 2);
            setrlimit(RLIMIT_FSIZE, &half);
            undo = [old] { setrlimit(RLIMIT_FSIZE, &old); };
        } else {
            // The immutable attribute stands in for read-only permissions, which do not stop root.
            if (QProcess::execute(QStringLiteral("chattr"),
                                  {QStringLiteral("+i"), cat.dirPath()}) != 0)
                QSKIP("chattr +i is not available here");
            const QString dir = cat.dirPath();
            undo = [dir] {
                QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), dir});
            };
        }
        auto restore = qScopeGuard([&] { undo(); });
        Answers::Passwords({"old", "new", "new"});
        form.trigger("PassMenu");
        restore.dismiss();
        undo();
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.last().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.last().text.contains(QStringLiteral("密码没有修改")),
                 qPrintable(shown.last().text));
        QVERIFY(shown.last().text.contains(says));
        QCOMPARE(ReadAll(cat.path()), before);
        QVERIFY(!QFile::exists(RekeyCopyPath(cat.path())));
        QVERIFY(PasswordMatches(QStringLiteral("old"), ReadProgramPassword(*form.context().store)));
        QCOMPARE(CountItems(*form.context().store, CountKind::Folders), 0);
        QCOMPARE(TopLevelCount(form.TreeView1()), 50);
    }

    // Re-keying runs on the worker while the window's connection is closed: its dialog
    // stays away for half a second, then comes up with Cancel; from the start
    // the window takes no input, while the dialog's own is let through.
    void rekeyProgressAppearsAfterHalfASecond() {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("x"), &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, this, [&] { ++clicks; });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RekeyProgress progress(&window);
        QSignalSpy cancelled(&progress, &RekeyProgress::cancelRequested);
        auto* dialog = window.findChild<QProgressDialog*>(QStringLiteral("RekeyProgress"));
        QVERIFY(dialog);
        progress.report(10, 100);
        QVERIFY(!dialog->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::keyClick(button, Qt::Key_Space);
        QCOMPARE(clicks, 0);
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isVisible(), 2000);
        progress.report(50, 100);
        QCOMPARE(dialog->value(), dialog->maximum() / 2);
        // Not modal: a modal progress dialog would let events through inside setValue.
        QCOMPARE(dialog->windowModality(), Qt::NonModal);
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.first()->text(), QStringLiteral("取消"));
        QTest::mouseClick(buttons.first(), Qt::LeftButton);
        QCOMPARE(cancelled.size(), 1);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 0);
    }

    void olderPlainPasswordIsReplacedByDigest() {
        TestCatalogue cat;
        StoreProgramPassword(cat.db(), QStringLiteral("plain"));
        Answers::Passwords({QStringLiteral("plain")}, {"Edit1"});
        MainWindow form(cat.path());
        QVERIFY(Start(form));
        Answers::Passwords({"plain", "plain", "plain"});
        Answers::Ok();
        form.trigger("PassMenu");
        // The file was re-keyed under the program's connection.
        Database& store = *form.context().store;
        QVERIFY(IsDigestForm(ReadProgramPassword(store)));
        QVERIFY(PasswordMatches(QStringLiteral("plain"), ReadProgramPassword(store)));
    }

    // A file that is not a catalogue: one error box naming it, then an empty
    // window whose password command does nothing; the file is untouched.
    void startsWithoutDatabase_data() {
        QTest::addColumn<QByteArray>("content"); // null: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("not a database") << QByteArray(8192, 'z');
        QTest::newRow("jet")
            << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20).leftJustified(4096, '\0');
    }
    void startsWithoutDatabase() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.mdb"));
        if (!content.isNull()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        MainWindow form(path);
        QVERIFY(Start(form));
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.first().text.contains(path), qPrintable(shown.first().text));
        QVERIFY(!form.context().store->isOpen());
        QVERIFY(!form.form().acceptDrops());
        form.trigger("PassMenu");
        QVERIFY(Prompts::TakeShown().isEmpty());
        QFile file(path);
        if (content.isNull()) {
            QVERIFY(!file.exists());
        } else {
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), content);
        }
    }

    // A file that is no regular file: start-up never waits on it (a FIFO
    // would hold any open until a writer came) and says what it is, as for a
    // directory; the window opens empty.
    void startsOnAFileThatIsNoFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("一个命名管道（FIFO）");
        QTest::newRow("character device") << QStringLiteral("一个字符设备");
        QTest::newRow("directory") << QStringLiteral("一个目录");
    }
    void startsOnAFileThatIsNoFile() {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.mdb"));
        const QByteArray name = QFile::encodeName(path);
        const bool fifo = kind.contains(QLatin1String("FIFO"));
        if (fifo)
            QVERIFY(mkfifo(name.constData(), 0600) == 0);
        else if (kind.contains(QStringLiteral("字符")))
            // The null device itself where mknod is not allowed.
            QVERIFY(mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0 ||
                    QFile::link(QStringLiteral("/dev/null"), path));
        else
            QVERIFY(QDir().mkdir(path));
        std::optional<FifoWatchdog> watchdog;
        if (fifo)
            watchdog.emplace(name);
        MainWindow form(path);
        const bool started = Start(form);
        const bool headerRead = KeyHeader::Read(path).has_value();
        const bool woken = watchdog && watchdog->hadToWake();
        watchdog.reset();
        QVERIFY2(!woken, "start-up waited on the FIFO");
        QVERIFY(started);
        QVERIFY(!headerRead);
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.first().text.contains(kind + QStringLiteral("，不是数据库文件")),
                 qPrintable(shown.first().text));
        QVERIFY(!form.context().store->isOpen());
    }

    // A planted header asking for less work than the program writes (here 1
    // pass and 8 KiB) is not taken for a password-keyed file: no sign-in, the
    // message a wrong key gets.
    void weakKeyHeaderIsRefused() {
        const RealKeyCost real;
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("folder"));
        KeyHeader weak = KeyHeader::Fresh();
        weak.salt[3] = 1;
        weak.salt[4] = 13;
        RekeyCatalogue(cat.db(), CatalogueKey::FromPassword(QStringLiteral("pw"), weak));
        cat.db().close();
        MainWindow form(cat.path());
        QVERIFY(Start(form));
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("Vorlamo"));
        QVERIFY2(shown.first().text.contains(QStringLiteral("数据库密码不对")),
                 qPrintable(shown.first().text));
        QVERIFY(!form.context().store->isOpen());
    }

    // What a killed re-keying left (a whole copy under the build key and its
    // journal) goes at the next start as soon as the program has the
    // catalogue, whatever the sign-in then says.
    void leftoverCopyGoesAtStart() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("folder"));
        KeyWithPassword(cat.db(), QStringLiteral("pw"));
        cat.db().close();
        const QString copy = RekeyCopyPath(cat.path());
        {
            Database leftover;
            leftover.create(copy, DatabasePassword());
        }
        QVERIFY(WriteAll(copy + QStringLiteral("-journal"), "journal"));
        Answers::Cancel();
        MainWindow form(cat.path());
        QVERIFY(!Start(form));
        QVERIFY(!QFile::exists(copy));
        QVERIFY(!QFile::exists(copy + QStringLiteral("-journal")));
    }

    // Every password box is emptied after use and the text it held is
    // overwritten, however the dialog ended: a second hold on a box's text,
    // taken while it was filled, reads only zeros afterwards.
    void passwordBoxesAreWipedAfterUse_data() {
        QTest::addColumn<PasswordDialog>("dialog");
        QTest::newRow("sign-in") << PasswordDialog::SignIn;
        QTest::newRow("sign-in to a keyed file") << PasswordDialog::KeyedSignIn;
        QTest::newRow("password command") << PasswordDialog::PasswordCommand;
        QTest::newRow("password command, mismatch") << PasswordDialog::PasswordMismatch;
        QTest::newRow("password command, cancelled") << PasswordDialog::PasswordCancelled;
        QTest::newRow("folder lock") << PasswordDialog::FolderLock;
        QTest::newRow("locked folder opened") << PasswordDialog::FolderAccess;
    }
    void passwordBoxesAreWipedAfterUse() {
        QFETCH(PasswordDialog, dialog);
        TestCatalogue cat;
        cat.addPicture(cat.addFolder(0, QStringLiteral("folder")), QStringLiteral("pic"));
        const bool signIn =
            dialog == PasswordDialog::SignIn || dialog == PasswordDialog::KeyedSignIn;
        if (dialog == PasswordDialog::KeyedSignIn)
            KeyWithPassword(cat.db(), QStringLiteral("pw"));
        else if (signIn)
            StoreProgramPassword(cat.db(), MakeStoredPassword(QStringLiteral("pw")));
        cat.db().close();
        QStringList held;
        if (signIn)
            FillAndHold({QStringLiteral("pw")}, {"Edit1"}, QDialog::Accepted, held);
        MainWindow form(cat.path());
        QVERIFY(Start(form));
        const QStringList three = {"Edit1", "Edit2", "Edit3"};
        switch (dialog) {
        case PasswordDialog::SignIn:
        case PasswordDialog::KeyedSignIn:
            break;
        case PasswordDialog::PasswordCommand:
        case PasswordDialog::PasswordMismatch:
        case PasswordDialog::PasswordCancelled: {
            const bool cancel = dialog == PasswordDialog::PasswordCancelled;
            FillAndHold({QString(), QStringLiteral("neu"),
                         dialog == PasswordDialog::PasswordMismatch ? QStringLiteral("neX")
                                                                    : QStringLiteral("neu")},
                        three, cancel ? QDialog::Rejected : QDialog::Accepted, held);
            if (!cancel)
                Answers::Ok();
            form.trigger("PassMenu");
            break;
        }
        case PasswordDialog::FolderLock:
        case PasswordDialog::FolderAccess:
            form.select(TopLevel(form.TreeView1(), 0));
            if (dialog == PasswordDialog::FolderLock)
                FillAndHold({QString(), QStringLiteral("lk"), QStringLiteral("lk")}, three,
                            QDialog::Accepted, held);
            else
                Answers::Passwords({QString(), QStringLiteral("lk"), QStringLiteral("lk")});
            form.trigger("SetPassMenu");
            if (dialog == PasswordDialog::FolderAccess) {
                FillAndHold({QStringLiteral("lk")}, {"Edit1"}, QDialog::Accepted, held);
                form.TreeView1()->expandAll();
            }
            break;
        }
        Prompts::TakeShown();
        QVERIFY(!held.isEmpty());
        for (const QString& text : std::as_const(held))
            QVERIFY2(std::all_of(text.begin(), text.end(), [](QChar c) { return c.isNull(); }),
                     qPrintable(text));
    }

    // The text taken out of a box is the box's text; the box is empty after,
    // and a text built into the program (never typed) is left as it is.
    void takenPasswordEmptiesItsBox() {
        TPassForm form(nullptr);
        Type(form.Edit3, QStringLiteral("confirm"));
        const QString hold = form.Edit3->text();
        {
            const TakenPassword taken(form.Edit3);
            QCOMPARE(taken.text(), QStringLiteral("confirm"));
            QVERIFY(form.Edit3->text().isEmpty());
            QCOMPARE(hold, QString(7, QChar(0)));
        }
        const QString literal = QStringLiteral("literal");
        form.Edit2->setText(literal);
        const TakenPassword taken(form.Edit2);
        QCOMPARE(taken.text(), QStringLiteral("literal"));
        QVERIFY(form.Edit2->text().isEmpty());
        QCOMPARE(literal, QStringLiteral("literal"));
    }

    void wrongDatabasePassword() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.mdb"));
        {
            Database other;
            other.create(path, "not the program's key");
        }
        MainWindow form(path);
        QVERIFY(Start(form));
        const QList<Prompts::Shown> shown = Prompts::TakeShown();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown.first().text.contains(QStringLiteral("数据库密码不对")));
        QVERIFY(!shown.first().text.contains(QString::fromUtf8(DatabasePassword())));
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
