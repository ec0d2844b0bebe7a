// Which catalogue a start opens, the user's data folder made on the first
// start, the command line, and files given on it imported as a drop is.
#include "app/CommandLine.h"
#include "store/CatalogueLocation.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "support/MainWindow.h"
#include "support/TestCatalogue.h"
#include "ui/Prompts.h"

#include <cstdio>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates or truncates the file; its folder must already exist. The checks return only from this
// helper, so a failure here is recorded but the calling test runs on. The file is closed on
// return, so the bytes are on disk before the caller's next step.
void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Everything under dir, as relative paths.
QStringList Tree(const QString& dir) {
    QStringList names;
    // Hidden is needed to see names such as .local, and System to see dangling links and special
    // files. Without them something left behind could go unnoticed by the comparisons built on
    // this list.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(dir).relativeFilePath(it.next());
    // The iterator promises no order. Sorted, show.mdb comes before show.mdb.new123, and the
    // expected lists are written in that order.
    names.sort();
    return names;
}

} // namespace

// Lets the struct travel in a QVariant, which the surroundings column and QFETCH in choice() need.
// It has to stand at global scope, ahead of its first use there.
Q_DECLARE_METATYPE(CatalogueSurroundings)

class CatalogueLocationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    // Runs before each test and each data row. It drops prompts left by an earlier one, so that
    // the later checks for no prompt, or exactly one, count only their own.
    void init() { Prompts::TakeShown(); }

    // Each row pairs a --catalogue value and a set of surroundings with the expected path and data
    // folder. An empty data folder means the chosen catalogue does not live in one, so there is no
    // folder to prepare.
    void choice_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<CatalogueSurroundings>("surroundings");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("dataFolder");
        const QString dir = QStringLiteral("/opt/v/bin");
        const QString beside = dir + QStringLiteral("/show.mdb");
        const QString home = QStringLiteral("/home/u");
        const QString data = QStringLiteral("/home/u/.local/share/vorlamo");
        // Three bools follow each other, so swapped arguments would still compile: catalogue
        // beside the program, program directory writable, system directory.
        const auto in = [&](bool besideProgram, bool writable, bool system, const QString& xdg,
                            const QString& userHome) {
            return CatalogueSurroundings{dir, besideProgram, writable, system, xdg, userHome};
        };
        const auto row = [](const char* name, const QString& given, const CatalogueSurroundings& s,
                            const QString& path, const QString& folder) {
            // The values must be streamed in the order in which the columns were added above.
            QTest::newRow(name) << given << s << path << folder;
        };
        // No catalogue exists yet, but the directory is writable and not a system one, so the path
        // beside the program is chosen all the same.
        row("build directory", {}, in(false, true, false, {}, home), beside, {});
        // An existing catalogue beside the program wins even when its directory cannot be written;
        // the next row shows the same for a system directory.
        row("catalogue beside a read-only program", {}, in(true, false, false, {}, home), beside,
            {});
        row("catalogue beside a system program", {}, in(true, true, true, {}, home), beside, {});
        row("installed", {}, in(false, false, false, {}, home), data + "/show.mdb", data);
        // Being able to write is not enough: a system directory without a catalogue still leads to
        // the data folder.
        row("system directory the administrator may write", {}, in(false, true, true, {}, home),
            data + "/show.mdb", data);
        // The trailing slash must not be doubled: /data/x/ gives /data/x/vorlamo.
        row("XDG_DATA_HOME", {}, in(false, false, false, "/data/x/", home),
            "/data/x/vorlamo/show.mdb", "/data/x/vorlamo");
        row("relative XDG_DATA_HOME is ignored", {}, in(false, false, false, "rel/x", home),
            data + "/show.mdb", data);
        row("another user", {}, in(false, false, false, {}, "/home/w"),
            "/home/w/.local/share/vorlamo/show.mdb", "/home/w/.local/share/vorlamo");
        row("--catalogue wins over beside", "/tmp/o.mdb", in(true, true, false, {}, home),
            "/tmp/o.mdb", {});
        row("--catalogue wins over the data folder", "/tmp/o.mdb", in(false, false, true, {}, home),
            "/tmp/o.mdb", {});
    }
    void choice() {
        QFETCH(QString, given);
        QFETCH(CatalogueSurroundings, surroundings);
        QFETCH(QString, path);
        QFETCH(QString, dataFolder);
        const CatalogueChoice choice = ChooseCatalogue(given, surroundings);
        QCOMPARE(choice.path, path);
        QCOMPARE(choice.dataFolder, dataFolder);
    }

    void noHomeForTheDataFolder() {
        // No --catalogue, nothing beside the program, no writable directory, and neither
        // XDG_DATA_HOME nor a home: every way to a path is closed, so a StoreError is expected.
        const CatalogueSurroundings s{QStringLiteral("/opt/v/bin"), false, false, false, {}, {}};
        try {
            ChooseCatalogue({}, s);
            QFAIL("chose a catalogue without a home");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QLatin1String("HOME")), e.what());
        }
    }

    // A relative --catalogue is taken from the directory the program starts in.
    void relativeCatalogueIsAbsolute() {
        // Empty surroundings are enough, as a given path decides alone. Started in /w, a/b.mdb
        // becomes /w/a/b.mdb.
        const CatalogueChoice choice = ChooseCatalogue(QStringLiteral("a/b.mdb"), {});
        QCOMPARE(choice.path, QDir::current().absoluteFilePath(QStringLiteral("a/b.mdb")));
    }

    void surroundingsOfARealDirectory() {
        QTemporaryDir dir;
        CatalogueSurroundings s = CurrentSurroundings(dir.path());
        QVERIFY(s.programDirectoryWritable);
        QVERIFY(!s.catalogueBesideProgram);
        QVERIFY(!s.systemProgramDirectory);
        QVERIFY(CurrentSurroundings(QStringLiteral("/usr/bin")).systemProgramDirectory);
        // The link points at a name that does not exist. It must still count as a catalogue beside
        // the program, which a plain exists() check would deny because it follows the link.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                            dir.filePath(QStringLiteral("show.mdb"))));
        QVERIFY(CurrentSurroundings(dir.path()).catalogueBesideProgram);
        // The administrator may write anywhere; the installed case as another
        // user is run for real by the install test.
        if (geteuid() != 0) {
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
            QVERIFY(!CurrentSurroundings(dir.path()).programDirectoryWritable);
            // Write permission has to come back, or the temporary directory could not remove the
            // link inside it.
            QFile::setPermissions(dir.path(),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }

    // The first start makes the folder and an empty catalogue; later starts
    // keep what is in it.
    void dataFolderIsMadeOnce() {
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/vorlamo"));
        const CatalogueChoice choice{folder + QStringLiteral("/show.mdb"), folder};
        PrepareDataFolder(choice);
        // The exact list also proves that no working copy or journal stays behind.
        QCOMPARE(Tree(folder), QStringList{QStringLiteral("show.mdb")});
        {
            // The inner scope ends this connection before the folder is prepared again, as a first
            // start would have ended before the second.
            Database db;
            db.open(choice.path, DatabasePassword());
            QCOMPARE(RowCount(db), 0);
            ItemRow row;
            row.id = NextItemId(db);
            row.fname = QStringLiteral("kept");
            row.folder = ikFolder;
            InsertItemRow(db, row);
        }
        PrepareDataFolder(choice);
        Database db;
        db.open(choice.path, DatabasePassword());
        // One row is the item inserted above; zero would mean the second call had put a fresh
        // catalogue over the old one.
        QCOMPARE(RowCount(db), 1);
    }

    // The catalogue and the folder made for it are the user's alone, whatever
    // the umask lets others read; a working copy left by a killed first start
    // goes, one of a start still running stays.
    void newCatalogueIsOwnerOnlyAndLeavesNoLeftover() {
        // Under this mask files would by default come out as 0644 and folders as 0755, so the 0600
        // and 0700 checked below cannot be the mask's doing.
        const mode_t oldMask = ::umask(022);
        QTemporaryDir home;
        const QString folder = home.filePath(QStringLiteral(".local/share/vorlamo"));
        // A child that exits at once supplies a process id that has just ended. It leaves by _exit
        // so that it does not run the exit handlers or flush the buffers copied from the test.
        const pid_t dead = fork();
        if (dead == 0)
            _exit(0);
        // Until it is waited for, the child remains a zombie whose id still exists to the system.
        waitpid(dead, nullptr, 0);
        QVERIFY(QDir().mkpath(folder));
        const QString leftover = folder + QStringLiteral("/show.mdb.new%1").arg(dead);
        // The parent process is alive for as long as the test runs. The test's own id would not
        // do, since that is the working name this process uses itself.
        const QString running = folder + QStringLiteral("/show.mdb.new%1").arg(getppid());
        Write(leftover, "half");
        Write(leftover + QStringLiteral("-journal"), "half");
        Write(running, "busy");
        PrepareDataFolder({folder + QStringLiteral("/show.mdb"), folder});
        QCOMPARE(Tree(folder), (QStringList{QStringLiteral("show.mdb"),
                                            QStringLiteral("show.mdb.new%1").arg(getppid())}));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(folder + QStringLiteral("/show.mdb")).constData(), &st),
                 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));

        // The first folder was made by mkpath, so its mode says nothing about PrepareDataFolder.
        // Here the call has to make the folder itself, and its mode can be checked.
        const QString fresh = home.filePath(QStringLiteral("fresh/vorlamo"));
        PrepareDataFolder({fresh + QStringLiteral("/show.mdb"), fresh});
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
        // The mask keeps the permission, set-id and sticky bits and drops the file type that
        // st_mode also carries.
        QCOMPARE(st.st_mode & 07777, mode_t(0700));
        QCOMPARE(::stat(QFile::encodeName(fresh + QStringLiteral("/show.mdb")).constData(), &st),
                 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0600));
        ::umask(oldMask);
    }

    // The folder cannot be made, or the catalogue not made in it: a message
    // naming the folder, and no catalogue, whole or partial.
    void dataFolderFailures_data() {
        QTest::addColumn<QString>("blocker"); // what is in the way, under the home
        QTest::addColumn<bool>("directory");  // a non-empty directory rather than a file
        QTest::newRow("a file where a parent folder goes") << ".local" << false;
        QTest::newRow("a file where the folder goes") << ".local/share/vorlamo" << false;
        // The working name ends in the id of the process making the catalogue, which here is the
        // test itself. A directory with something in it cannot be cleared by a simple unlink or
        // rmdir.
        QTest::newRow("the catalogue's working name taken")
            << QStringLiteral(".local/share/vorlamo/show.mdb.new%1").arg(getpid()) << true;
    }
    void dataFolderFailures() {
        QFETCH(QString, blocker);
        QFETCH(bool, directory);
        QTemporaryDir home;
        // Makes only what lies above the blocker: nothing new for .local, but .local/share for
        // .local/share/vorlamo.
        QDir().mkpath(QFileInfo(home.filePath(blocker)).absolutePath());
        if (directory) {
            QDir().mkpath(home.filePath(blocker));
            Write(home.filePath(blocker + QStringLiteral("/inside")), "x");
        } else {
            Write(home.filePath(blocker), "x");
        }
        // Taken after the blocker is in place, so the comparison at the end shows both that the
        // blocker survived and that no new folder or file was left.
        const QStringList before = Tree(home.path());
        const QString folder = home.filePath(QStringLiteral(".local/share/vorlamo"));
        try {
            PrepareDataFolder({folder + QStringLiteral("/show.mdb"), folder});
            QFAIL("no failure");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("数据文件夹“%1”").arg(folder)), e.what());
        }
        QCOMPARE(Tree(home.path()), before);
    }

    void emptyCatalogueNeverReplacesAFileNorMakesAFolder() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("show.mdb"));
        Write(path, "mine");
        try {
            // Unlike PrepareDataFolder, which accepts an existing catalogue and keeps it, this
            // call must refuse when the name is taken.
            CreateEmptyCatalogue(path);
            QFAIL("replaced a file");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("已经存在")), e.what());
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("mine"));
        QCOMPARE(Tree(dir.path()), QStringList{QStringLiteral("show.mdb")});
        const QString missing = dir.filePath(QStringLiteral("gone"));
        try {
            CreateEmptyCatalogue(missing + QStringLiteral("/show.mdb"));
            QFAIL("made a catalogue in a missing folder");
        } catch (const StoreError& e) {
            QVERIFY2(e.text().contains(QStringLiteral("文件夹“%1”不存在").arg(missing)), e.what());
        }
        // The missing folder must not appear as a side effect; making folders is left to
        // PrepareDataFolder.
        QVERIFY(!QFileInfo::exists(missing));
    }

    void commandLine_data() {
        QTest::addColumn<QList<QByteArray>>("args");
        QTest::addColumn<QString>("catalogue");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<bool>("help");
        QTest::addColumn<QString>("error"); // a part of the message
        using L = QList<QByteArray>;
        QTest::newRow("nothing") << L{} << "" << L{} << false << "";
        QTest::newRow("files") << L{"a.jpg", "/x/b.bmp"} << "" << L{"a.jpg", "/x/b.bmp"} << false
                               << "";
        QTest::newRow("catalogue and files") << L{"a.jpg", "--catalogue", "/c/s.mdb", "b.jpg"}
                                             << "/c/s.mdb" << L{"a.jpg", "b.jpg"} << false << "";
        QTest::newRow("catalogue=")
            << L{"--catalogue=/c/s.mdb"} << "/c/s.mdb" << L{} << false << "";
        // Arguments and files stay bytes because a file name need not be valid text: c4 opens a
        // two-byte UTF-8 sequence, but e3 cannot continue it. The name must come out byte for
        // byte.
        QTest::newRow("a name that is not UTF-8")
            << L{QByteArray("\xc4\xe3\xba\xc3.jpg")} << "" << L{QByteArray("\xc4\xe3\xba\xc3.jpg")}
            << false << "";
        QTest::newRow("after --, names only")
            << L{"--", "--catalogue", "-h"} << "" << L{"--catalogue", "-h"} << false << "";
        QTest::newRow("help") << L{"--help"} << "" << L{} << true << "";
        QTest::newRow("no path") << L{"--catalogue"} << "" << L{} << false << "--catalogue";
        QTest::newRow("empty path") << L{"--catalogue="} << "" << L{} << false << "--catalogue";
        // Both spellings count towards the same limit, so mixing them is still an error.
        QTest::newRow("twice") << L{"--catalogue", "a", "--catalogue=b"} << "" << L{} << false
                               << "只能给一次";
        QTest::newRow("unknown option") << L{"--bogus"} << "" << L{} << false << "--bogus";
    }
    void commandLine() {
        QFETCH(QList<QByteArray>, args);
        QFETCH(QString, catalogue);
        QFETCH(QList<QByteArray>, files);
        QFETCH(bool, help);
        QFETCH(QString, error);
        const CommandLine line = ParseCommandLine(args);
        // The empty case is tested apart because every string contains the empty one, and an
        // unexpected error would otherwise pass.
        QVERIFY2(error.isEmpty() ? line.error.isEmpty() : line.error.contains(error),
                 qPrintable(line.error));
        // After an expected error the other results are not compared, so those columns mean
        // nothing in the error rows.
        if (!error.isEmpty())
            return;
        QCOMPARE(line.catalogue, catalogue);
        QCOMPARE(line.files, files);
        QCOMPARE(line.help, help);
    }

    // Pictures given on the command line go into the selected folder, as a drop.
    void givenFilesAreImportedIntoTheSelectedFolder() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("F"));
        QTemporaryDir disk;
        Write(disk.filePath(QStringLiteral("one.jpg")), "one");
        Write(disk.filePath(QStringLiteral("notes.txt")), "not a picture");
        // Built from bytes, and written with fopen below, because a QString path could not carry
        // this invalid UTF-8 name through unchanged.
        QByteArray raw = QFile::encodeName(disk.path()) + "/\xc4\xe3.bmp";
        FILE* f = std::fopen(raw.constData(), "wb");
        QVERIFY(f);
        std::fputs("BM", f);
        std::fclose(f);
        MainWindow form(cat.path());
        QVERIFY(form.start());
        Node folder = form.node(QStringLiteral("F"));
        form.select(folder);
        form.form().OpenFiles({QFile::encodeName(disk.filePath(QStringLiteral("one.jpg"))),
                               QFile::encodeName(disk.filePath(QStringLiteral("notes.txt"))), raw});
        // The import may finish after OpenFiles returns, so the count is polled. Two entries are
        // one.jpg and the .bmp; notes.txt is left out.
        QTRY_COMPARE(Texts(folder).size(), 2);
        // Three rows: the folder F and the two pictures.
        QCOMPARE(RowCount(cat.db()), 3);
        // The text file is passed over without a message.
        QVERIFY(Prompts::TakeShown().isEmpty());
        ::unlink(raw.constData()); // a name Qt cannot remove
    }

    // Nothing selected and no import before: the person is asked where they
    // go (unanswered here: Cancel), and nothing is imported.
    void givenFilesWithoutASelectedFolder() {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("F"));
        QTemporaryDir disk;
        Write(disk.filePath(QStringLiteral("one.jpg")), "one");
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(nullptr);
        form.form().OpenFiles({QFile::encodeName(disk.filePath(QStringLiteral("one.jpg")))});
        QList<Prompts::Shown> shown;
        // The condition is evaluated repeatedly, and once more after it first holds, while
        // TakeShown hands over each prompt only once. Adding to the list keeps what an earlier
        // round took. The outer parentheses make the comma expression a single macro argument.
        QTRY_VERIFY((shown += Prompts::TakeShown(), !shown.isEmpty()));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().caption, QStringLiteral("选择导入的目录"));
        // The one row is the folder F, so the cancelled question imported nothing.
        QCOMPARE(RowCount(cat.db()), 1);
    }
};

QTEST_MAIN(CatalogueLocationTest)
#include "test_catalogue_location.moc"
