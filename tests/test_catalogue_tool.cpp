// vorlamo-catalogue driven as a user runs it, on catalogue files made here.
#include "picture/BmpCodec.h"
#include "picture/JpegCodec.h"
#include "store/CatalogueLock.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/TestCatalogue.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a finished run leaves for the assertions: its exit code and both output streams, read as
// UTF-8. Finish sets code to -1 when a signal ended the process, so a crash cannot pass for the
// exit codes the tests ask for: 0, 1, 2 and 130.
struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Limits put on the tool's process: none, or a largest file it may write (a
// disk that fills up).
struct Limits {
    // RLIM_INFINITY doubles as "no limit": StartTool then leaves signals and limits alone. A case
    // written as {40000} lets the tool grow a file to 40000 bytes and makes writes past that fail.
    rlim_t fileBytes = RLIM_INFINITY;
};

// Returns while the tool is still running, so that a test can signal it before collecting the
// result. The process is allocated here and deleted by Finish, so each call has to be paired with
// exactly one Finish.
QProcess* StartTool(const QStringList& args, const Limits& limits = {}) {
    auto* process = new QProcess;
    // No controlling terminal: a password is never asked on the test's own.
    process->setChildProcessModifier([limits] {
        ::setsid();
        // This runs in the child between fork and exec, so the test's own process keeps its
        // limits. Going over the limit raises SIGXFSZ, which ends a process by default. Ignored,
        // and it stays ignored across exec, it lets the write fail with an error instead, as on a
        // full disk, and the tool gets the chance to report and clean up.
        if (limits.fileBytes != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            // The soft and the hard limit are the same, so the tool has no room to raise its own
            // limit again.
            const rlimit limit{limits.fileBytes, limits.fileBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    process->start(QStringLiteral(CATALOGUE_TOOL), args);
    process->waitForStarted();
    return process;
}

// Ends what StartTool began: feeds standard input, waits, collects the output and deletes the
// process, so the pointer must not be used afterwards. A null input and an empty one look the same
// to the tool, which finds its standard input ended at once.
ToolRun Finish(QProcess* process, const QByteArray& input = {}) {
    if (!input.isNull())
        process->write(input);
    // QProcess closes the channel after the pending bytes have been written. Without this a tool
    // that reads standard input to its end would wait for more until the time limit below.
    process->closeWriteChannel();
    // The wait also drains both output pipes into QProcess's buffers, so a tool that prints a lot
    // does not block on a full pipe while the test waits for it.
    process->waitForFinished(120000);
    ToolRun run;
    run.code = process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1;
    run.out = QString::fromUtf8(process->readAllStandardOutput());
    run.err = QString::fromUtf8(process->readAllStandardError());
    delete process;
    return run;
}

// Runs the tool to its end; input, when given, is its standard input.
ToolRun Tool(const QStringList& args, const QByteArray& input = {}, const Limits& limits = {}) {
    return Finish(StartTool(args, limits), input);
}

// A picture made from its arguments alone, so a test can get the expected bytes again by repeating
// the call instead of keeping them. The masks wrap each colour into a byte: with seed 7, the pixel
// at x 40, y 3 has red 280 & 255 = 24, green 10 and blue 40 ^ 3 ^ 7 = 44.
QByteArray Jpeg(int seed, int side = 64) {
    QImage image(side, side, QImage::Format_RGB888);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            image.setPixel(x, y, qRgb((x * seed) & 255, (y + seed) & 255, (x ^ y ^ seed) & 255));
    return EncodeJpeg(image, 95);
}

// A picture large enough to span many pages, the only large thing in its
// catalogue, so that a byte in the middle of the file lies in its pages.
QByteArray LargeJpeg() {
    // A side of 700 instead of 64 gives about 120 times the pixels, which is what makes this
    // picture outweigh the rest of an Album.
    return Jpeg(7, 700);
}

// Damages one byte in place and leaves the file's length alone. XOR with a value other than zero
// changes the byte whatever it was, for example 0x00 to 0x5a, so the damage is certain. The ASSERT
// leaves this helper, not the test that called it. Callers close the catalogue first, so that its
// connection neither holds back pages nor writes over the change.
void FlipByte(const QString& path, qint64 offset) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset);
    char c = 0;
    file.getChar(&c);
    // Reading the byte moved the position on by one; without going back, the changed byte would
    // land on its neighbour.
    file.seek(offset);
    file.putChar(char(c ^ 0x5a));
}

// A file that cannot be opened and an empty file both give an empty result. Comparing with known
// bytes that are not empty therefore also proves that the file exists.
QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row, columns in order, as one text each: two catalogues with the
// same rows give the same list.
QStringList Rows(Database& db) {
    // The column numbers used below follow this list, 0 for ID up to 8 for Pic, so the two have to
    // change together. Without ORDER BY the rows could come in another order and equal catalogues
    // would compare as different. The picture goes in as its SHA-256, which keeps a failed
    // comparison readable.
    Statement select(db, "SELECT ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic FROM PData "
                         "ORDER BY ID");
    QStringList rows;
    while (select.step())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                    .arg(select.integer(0))
                    .arg(select.integer(1))
                    .arg(select.text(2), select.text(3))
                    .arg(select.integer(4))
                    .arg(select.integer(5))
                    .arg(select.text(6), select.text(7),
                         QString::fromLatin1(
                             QCryptographicHash::hash(select.bytes(8), QCryptographicHash::Sha256)
                                 .toHex()));
    return rows;
}

// Opens the file on a connection of its own, so the rows are what another program would find on
// disk, not what the test's open connection holds. The password stays empty for a catalogue that
// was not keyed with one.
QStringList RowsOf(const QString& path, const QString& password = {}) {
    Database db;
    db.open(path, KeyFor(path, password));
    return Rows(db);
}

// Files left in dir whose name starts with a dot: the tool's partial output.
QStringList PartialFiles(const QString& dir) {
    // Hidden is needed because the names start with a dot, and Dirs because export builds a
    // directory where backup builds a file. An entry such as ".e.part-123" passes the filter.
    return QDir(dir)
        .entryList(QDir::Hidden | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".part-"));
}

// Sends the tool the signal once its output has begun (a partial file in dir),
// or once it ended or 20 s went by without one.
void SignalOnceWriting(QProcess* process, const QString& dir, int signal) {
    // The signal has to arrive while the output is still being written, hence a look every 100
    // microseconds. A quick run may still win the race, so callers accept one that had already
    // finished. A partial file left from earlier would end the wait at once, so dir must hold none
    // at the start.
    QElapsedTimer clock;
    clock.start();
    while (PartialFiles(dir).isEmpty() && clock.elapsed() < 20000 &&
           process->state() == QProcess::Running)
        QThread::usleep(100);
    ::kill(pid_t(process->processId()), signal);
}

// The permission bits of the file at path, a link not followed.
mode_t ModeOf(const QString& path) {
    struct stat info {};
    // The cast sets every bit, a value the mask below cannot produce, so a missing file fails a
    // comparison with a real mode instead of matching it by chance.
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return mode_t(-1);
    // The mask drops the file type and keeps the permission bits: a regular file with st_mode
    // 0100640 gives 0640.
    return info.st_mode & 07777;
}

// chmod ignores the umask, so the mode is exactly the one asked for, which creating the file with
// that mode would not ensure. Unlike ModeOf, it follows a link to its file.
void SetMode(const QString& path, mode_t mode) {
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// A process ID that no process has now: one that has just ended.
qint64 DeadProcessId() {
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ended.waitForFinished();
    const qint64 pid = ended.processId();
    // QProcess reports 0 when it has no running process; the fixed number then takes its place,
    // since the ID becomes part of a file name.
    return pid > 0 ? pid : 999999;
}

// Runs the tool on a terminal of its own (a pseudo-terminal as its controlling
// terminal, standard output and standard error, so that it draws its progress
// line), answering each password prompt with the next answer. Everything the
// terminal showed.
QByteArray OnTerminal(const QStringList& args, QStringList answers) {
    // The arguments are built before the fork, so the child has nothing left to do but exec. argv
    // below holds pointers into these byte arrays, which therefore have to live unchanged until
    // then. execv does not search PATH, so CATALOGUE_TOOL has to be a path to the program.
    std::vector<QByteArray> argBytes{QByteArray(CATALOGUE_TOOL)};
    for (const QString& arg : args)
        argBytes.push_back(arg.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& arg : argBytes)
        argv.push_back(arg.data());
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int master = -1;
    // The child gets a new session with the other end of the pseudo-terminal as its standard
    // input, output and error. The parent keeps master, through which it reads the screen and
    // types.
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    // The child leaves through execv or _exit and does not return into the test code. _exit also
    // skips the exit handlers and the buffered output it inherited from the test program.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    QByteArray shown;
    for (;;) {
        pollfd ready{master, POLLIN, 0};
        // A minute without output ends the reading, so a prompt for which no answer is left cannot
        // hang the test.
        if (::poll(&ready, 1, 60000) <= 0)
            break;
        char buffer[4096];
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n <= 0)
            break; // EIO once the tool has ended
        shown.append(buffer, n);
        // Looks at the end of everything shown so far, not at the last piece read: a prompt may
        // arrive in two reads, even split inside a UTF-8 character, and is still recognised once
        // its last byte is there.
        if (shown.endsWith(QStringLiteral("的密码：").toUtf8()) && !answers.isEmpty()) {
            // Each answer is used once, in the order given, and the newline stands for the Enter
            // key. The order of the answers therefore has to be the order in which the tool asks.
            const QByteArray line = answers.takeFirst().toUtf8() + "\n";
            (void)!::write(master, line.constData(), size_t(line.size()));
        }
    }
    ::close(master);
    // Closing the master hangs up the terminal, so a tool still waiting there gets SIGHUP. The
    // wait then collects the child, which would otherwise stay behind as a zombie.
    int status = 0;
    ::waitpid(pid, &status, 0);
    return shown;
}

// The catalogue most tests start from: "相册/2019/海边.jpg" and company.
struct Album {
    TestCatalogue catalogue;
    // The IDs of the rows made below. The tests use them to find a row in the tool's messages, in
    // SQL and in exported names.
    qint32 album = 0, year = 0, beach = 0, bmp = 0, top = 0;
    // Two folders and three pictures, one of them at the top, where the parent is 0. Tests rely on
    // these numbers: check must report 2 folders and 3 pictures, and the concurrent backup counts
    // 5 rows here plus its own 100. A row added here changes both.
    Album() {
        album = catalogue.addFolder(0, QStringLiteral("相册"));
        year = catalogue.addFolder(album, QStringLiteral("2019"));
        beach = catalogue.addPicture(year, QStringLiteral("海边"), Jpeg(1));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        // The one picture that is not a JPEG, so that a second extension takes part; export has to
        // write it as 红.bmp.
        bmp = catalogue.addPicture(album, QStringLiteral("红"), EncodeBmp(image),
                                   QStringLiteral(".bmp"));
        top = catalogue.addPicture(0, QStringLiteral("top"), Jpeg(2));
    }
    QString path() const { return catalogue.path(); }
};

// Sets out the exit codes the other check tests build on: 0 for a catalogue without problems, 1
// when problems were found, 2 when the command line or the catalogue kept the tool from checking
// at all.
TEST(CatalogueCheck, WholeCatalogueIsWholeAndSaysSo) {
    Album a;
    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 个目录，3 张图片"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("没有发现问题")));

    const ToolRun json = Tool({"check", "--json", a.path()});
    EXPECT_EQ(json.code, 0);
    // The whole output is parsed as one object, so with no problems there may be just the summary
    // line. One more line would make the parse fail, and the empty object it gives would fail the
    // next check.
    const QJsonObject summary = QJsonDocument::fromJson(json.out.trimmed().toUtf8()).object();
    EXPECT_EQ(summary.value("event").toString(), QStringLiteral("summary"));
    EXPECT_EQ(summary.value("pictures").toInt(), 3);
    EXPECT_EQ(summary.value("problems").toInt(), 0);

    // --catalogue PATH names the catalogue as every Vorlamo program takes it,
    // in the place of the CATALOGUE argument, not beside it.
    for (const QStringList& args : {QStringList{"check", "--catalogue", a.path()},
                                    QStringList{"check", "--catalogue=" + a.path()}}) {
        const ToolRun named = Tool(args);
        EXPECT_EQ(named.code, 0) << named.err.toStdString();
        EXPECT_TRUE(named.out.contains(QStringLiteral("3 张图片"))) << named.out.toStdString();
    }
    // Named both by the option and by the argument, the catalogue is given twice, which counts as
    // a wrong command line even though both name the same file.
    EXPECT_EQ(Tool({"check", "--catalogue", a.path(), a.path()}).code, 2);
}

TEST(CatalogueCheck, NamesEveryProblemByPathAndId) {
    Album a;
    Database& db = a.catalogue.db();
    // A folder row whose parent is gone, two folders that are each other's
    // parent, an item under a picture, a lock without password, a picture
    // whose bytes are no JPEG and one without bytes.
    ItemRow orphan;
    orphan.id = 50;
    orphan.pid = 999;
    orphan.fname = QStringLiteral("孤儿");
    orphan.folder = ikFolder;
    InsertItemRow(db, orphan);
    // Copies of the orphan, so both are folders, and just the ID, parent and name change. Going up
    // from 60 leads to 61 and back to 60, so neither reaches the top.
    ItemRow loopA = orphan, loopB = orphan;
    loopA.id = 60, loopA.pid = 61, loopA.fname = QStringLiteral("甲");
    loopB.id = 61, loopB.pid = 60, loopB.fname = QStringLiteral("乙");
    InsertItemRow(db, loopA);
    InsertItemRow(db, loopB);
    // The parent is a picture, so the expected path runs through a file name:
    // 相册/2019/海边.jpg/下面.jpg.
    const qint32 under = a.catalogue.addPicture(a.beach, QStringLiteral("下面"), Jpeg(3));
    const qint32 lockless = a.catalogue.addFolder(a.album, QStringLiteral("锁"), ikLockedFolder);
    const qint32 notJpeg =
        a.catalogue.addPicture(a.year, QStringLiteral("假的"), QByteArray("not a picture"));
    const qint32 empty = a.catalogue.addPicture(a.year, QStringLiteral("空"), QByteArray());
    // Sets the column to NULL itself, so the case does not depend on how an empty byte array gets
    // stored.
    Execute(db, "UPDATE PData SET Pic = NULL WHERE ID = " + QByteArray::number(empty));

    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    const struct {
        qint32 id;
        QString path;
        QString what;
    } expected[] = {
        {50, QStringLiteral("?/孤儿"), QStringLiteral("上级目录（ID 999）不存在")},
        {60, QStringLiteral("甲"), QStringLiteral("构成循环")},
        {61, QStringLiteral("乙"), QStringLiteral("构成循环")},
        {under, QStringLiteral("相册/2019/海边.jpg/下面.jpg"),
         QStringLiteral("（ID %1）是图片，不是目录").arg(a.beach)},
        {lockless, QStringLiteral("相册/锁"), QStringLiteral("加锁目录没有密码")},
        {notJpeg, QStringLiteral("相册/2019/假的.jpg"), QStringLiteral("文件头无法识别")},
        {empty, QStringLiteral("相册/2019/空.jpg"), QStringLiteral("图片没有数据")},
    };
    for (const auto& e : expected) {
        // A problem counts as found when one line holds its ID, its wording and its path together;
        // spread over several lines they would not do. Rows 60 and 61 are let off the path,
        // because a loop has no path down from the top.
        bool found = false;
        for (const QString& line : run.out.split('\n'))
            found = found ||
                    (line.contains(QStringLiteral("（ID %1）").arg(e.id)) &&
                     line.contains(e.what) && (e.id == 60 || e.id == 61 || line.contains(e.path)));
        EXPECT_TRUE(found) << e.id << " " << e.what.toStdString() << "\n" << run.out.toStdString();
    }
    // A sound picture must not be reported. This is a.top and not a.beach, because the message
    // about the picture placed under a.beach names that ID too.
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID %1）").arg(a.top)));
    // Seven rows were spoilt, so exactly seven problems: a row reported twice or a sound one
    // reported would change the count.
    EXPECT_TRUE(run.out.contains(QStringLiteral("发现 7 个问题"))) << run.out.toStdString();
}

TEST(CatalogueCheck, DamagedPageNamesThePicture) {
    Album a;
    const qint32 large = a.catalogue.addPicture(a.year, QStringLiteral("大图"), LargeJpeg());
    // Closed before the size is taken and the byte changed, so that the file is complete and no
    // connection has pages of it in memory.
    a.catalogue.db().close();
    FlipByte(a.path(), QFileInfo(a.path()).size() / 2);
    // Taken after the damage, so the comparison at the end shows that check leaves even a damaged
    // file byte for byte as it found it.
    const QByteArray before = FileBytes(a.path());

    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("“相册/2019/大图.jpg”（ID %1）：图片已损坏").arg(large)))
        << run.out.toStdString();
    // The damage must be put down to the picture whose bytes were hit, not to another one in the
    // same folder.
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID %1）").arg(a.beach)));
    EXPECT_EQ(FileBytes(a.path()), before); // read only
}

// Catalogues the tool cannot even open: exit 2, a message, nothing written.
TEST(CatalogueCheck, CannotRunOnWhatIsNoCatalogue) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QFile junk(dir.filePath("junk.mdb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(40000, 'j'));
    junk.close();
    Album a;
    // Closed first, so that the file copied next is complete.
    a.catalogue.db().close();
    QFile::copy(a.path(), dir.filePath("short.mdb"));
    // So short a piece cannot be opened as a catalogue, hence exit 2 here. TruncatedFileIsDamaged
    // keeps half the file, which still opens and gives exit 1.
    QFile::resize(dir.filePath("short.mdb"), 100);

    const struct {
        QString path;
        QString message;
    } cases[] = {
        {dir.path(), QStringLiteral("是一个目录")},
        {fifo, QStringLiteral("不是普通文件")},
        {dir.filePath("missing.mdb"), QStringLiteral("找不到数据库文件")},
        {junk.fileName(), QStringLiteral("数据库密码不对，或者它不是本程序的图片库")},
        {dir.filePath("short.mdb"), QStringLiteral("“") + dir.filePath("short.mdb")},
    };
    for (const auto& c : cases) {
        QElapsedTimer clock;
        clock.start();
        const ToolRun run = Tool({"check", c.path});
        EXPECT_EQ(run.code, 2) << c.path.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        // Opening a FIFO for reading blocks until a writer comes, and here none does. The bound
        // lies well below the two minutes Finish would wait, so a tool that hangs is noticed by
        // this line.
        EXPECT_LT(clock.elapsed(), 20000); // a FIFO never makes it wait for a writer
    }
    // The three are the FIFO, junk.mdb and short.mdb; System makes the listing include the FIFO. A
    // journal, or a missing.mdb created by the attempt to open it, would raise the count.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
}

// Past its key, a file cut short is a damaged catalogue: exit 1, not 2.
TEST(CatalogueCheck, TruncatedFileIsDamaged) {
    Album a;
    a.catalogue.addPicture(a.year, QStringLiteral("大图"), LargeJpeg());
    a.catalogue.db().close();
    // Half the file keeps its start, which is needed to open it, and loses pages further on.
    QFile::resize(a.path(), QFileInfo(a.path()).size() / 2);
    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("已损坏"))) << run.err.toStdString();
}

// A catalogue keyed from the program password: the password comes from
// standard input or the terminal, never from an argument.
TEST(CataloguePassword, KeyedCatalogueOpensOnlyWithItsPassword) {
    Album a;
    // The password has a space and characters outside ASCII, so the line from standard input must
    // be read as UTF-8 and must not be cut at the space.
    KeyWithPassword(a.catalogue.db(), QStringLiteral("秘密 pass"));
    a.catalogue.db().close();
    // Both line endings are taken off the password. An input that ends without a line is told
    // apart from a wrong password. Without --password-stdin the tool does not take the password
    // from standard input and looks for a terminal, which StartTool has removed by setsid. A
    // password as an argument is a wrong command line. The cases that succeed ask for no message.
    const struct {
        QStringList args;
        QByteArray input;
        int code;
        QString message;
    } cases[] = {
        {{"check", "--password-stdin", a.path()}, "秘密 pass\n", 0, {}},
        {{"check", "--password-stdin", a.path()}, "秘密 pass\r\n", 0, {}},
        {{"check", "--password-stdin", a.path()}, "wrong\n", 2, QStringLiteral("密码不正确")},
        {{"check", "--password-stdin", a.path()}, "", 2, QStringLiteral("标准输入已结束")},
        {{"check", a.path()}, "秘密 pass\n", 2, QStringLiteral("没有终端")},
        {{"check", "--password", "秘密 pass", a.path()}, {}, 2, QStringLiteral("命令行有误")},
    };
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.args, c.input);
        EXPECT_EQ(run.code, c.code) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    }
    // A wrong password writes nothing.
    const QString dir = a.catalogue.dirPath();
    // The two commands that create a destination. Each is given its own name as the destination,
    // so a result left by one cannot be taken for the other's.
    for (const char* command : {"backup", "export"}) {
        const ToolRun run =
            Tool({command, "--password-stdin", a.path(), dir + "/" + command}, "wrong\n");
        EXPECT_EQ(run.code, 2) << command;
        EXPECT_FALSE(QFileInfo::exists(dir + "/" + command)) << command;
    }
    EXPECT_TRUE(PartialFiles(dir).isEmpty());
}

TEST(CatalogueBackup, CopyOpensWithTheSamePasswordAndHoldsTheSameRows) {
    Album a;
    KeyWithPassword(a.catalogue.db(), QStringLiteral("pw"));
    const QString dest = a.catalogue.dirPath() + QStringLiteral("/备份.mdb");
    const ToolRun run = Tool({"backup", "--password-stdin", a.path(), dest}, "pw\n");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("备份完成")));
    // The left side opens the copy with the password and the right side reads the original, so
    // this compares contents and proves the key at once. The runs below add that another password
    // does not open the copy.
    EXPECT_EQ(RowsOf(dest, QStringLiteral("pw")), Rows(a.catalogue.db()));
    EXPECT_EQ(Tool({"check", "--password-stdin", dest}, "pw\n").code, 0);
    EXPECT_EQ(Tool({"check", "--password-stdin", dest}, "other\n").code, 2);
    EXPECT_TRUE(PartialFiles(a.catalogue.dirPath()).isEmpty());
}

// What backup refuses: the destination and the catalogue stay as they were.
TEST(CatalogueBackup, RefusesWithoutLeavingAnything) {
    Album a;
    const QString dir = a.catalogue.dirPath();
    const QString existing = dir + "/old.mdb";
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("keep me");
    file.close();
    QDir(dir).mkdir("adir");

    // A second catalogue in a directory of its own, so that a remains whole for the other cases.
    // The loop looks for partial files in both directories.
    Album damaged;
    const qint32 large =
        damaged.catalogue.addPicture(damaged.year, QStringLiteral("大图"), LargeJpeg());
    damaged.catalogue.db().close();
    FlipByte(damaged.path(), QFileInfo(damaged.path()).size() / 2);

    // Each case fails for a different reason: a file in the way, a directory in the way, no parent
    // directory, the catalogue as its own destination, a damaged source and a disk that fills up.
    // The fourth shows that --force does not permit copying a catalogue onto itself.
    const struct {
        QStringList args;
        // For the last case the limit has to stay below the size of the copy; with a larger one
        // the backup would succeed.
        Limits limits;
        QString message;
    } cases[] = {
        {{"backup", a.path(), existing}, {}, QStringLiteral("已经存在，没有覆盖它")},
        {{"backup", a.path(), dir + "/adir"}, {}, QStringLiteral("是一个目录")},
        {{"backup", a.path(), dir + "/none/x.mdb"}, {}, QStringLiteral("所在的目录不存在")},
        {{"backup", "--force", a.path(), a.path()}, {}, QStringLiteral("就是图片库本身")},
        {{"backup", damaged.path(), dir + "/d.mdb"},
         {},
         QStringLiteral("“相册/2019/大图.jpg”（ID %1）").arg(large)},
        {{"backup", a.path(), dir + "/full.mdb"}, {40000}, QStringLiteral("无法写入")},
    };
    // Read before the runs, to be compared after them: a refused backup must not change its source
    // either.
    const QStringList rows = Rows(a.catalogue.db());
    for (const auto& c : cases) {
        const ToolRun run = Tool(c.args, {}, c.limits);
        EXPECT_EQ(run.code, 1) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_TRUE(PartialFiles(dir).isEmpty()) << PartialFiles(dir).join(' ').toStdString();
        EXPECT_TRUE(PartialFiles(damaged.catalogue.dirPath()).isEmpty());
    }
    EXPECT_EQ(FileBytes(existing), QByteArray("keep me"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/d.mdb"));
    EXPECT_FALSE(QFileInfo::exists(dir + "/full.mdb"));
    EXPECT_EQ(Rows(a.catalogue.db()), rows);

    // Comes last because it replaces old.mdb, whose untouched contents were checked above. The
    // first case again, now with --force, has to succeed.
    const ToolRun forced = Tool({"backup", "--force", a.path(), existing});
    EXPECT_EQ(forced.code, 0) << forced.err.toStdString();
    EXPECT_EQ(RowsOf(existing), rows);
}

// Ctrl+C once the output has begun: no DEST, no partial file beside it.
TEST(CatalogueInterrupt, CtrlCLeavesNoPartialDestination) {
    Album a;
    for (int i = 0; i < 12; ++i)
        a.catalogue.addPicture(a.year, QStringLiteral("大图%1").arg(i), Jpeg(10 + i, 700));
    const QString dir = a.catalogue.dirPath();
    // Counts the runs the signal really reached. If it stays 0, the test reports itself as
    // skipped, since passing would claim something it has not seen.
    int interrupted = 0;
    for (const char* command : {"backup", "export"}) {
        const QString dest = dir + "/" + command;
        QProcess* process = StartTool({command, a.path(), dest});
        SignalOnceWriting(process, dir, SIGINT);
        const ToolRun run = Finish(process);
        // Asked before the exit code is looked at, because a run that finished and one that was
        // interrupted must both leave no partial file.
        EXPECT_TRUE(PartialFiles(dir).isEmpty()) << command;
        if (run.code == 0)
            continue; // done before the signal came
        ++interrupted;
        // By the shell's convention, 128 plus the signal's number, and SIGINT is 2. The tool
        // therefore has to catch the signal and exit by itself: if the signal ended it, Finish
        // would give -1.
        EXPECT_EQ(run.code, 130) << command << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("已中断")));
        EXPECT_FALSE(QFileInfo::exists(dest)) << command;
    }
    if (interrupted == 0)
        GTEST_SKIP() << "both commands ended before Ctrl+C";
}

// A second process imports while the backup runs: the copy holds whole
// groups only, each row as the catalogue holds it.
TEST(CatalogueBackup, ConsistentWhileAnotherProcessWrites) {
    Album a;
    // Several times the piece the copy reads under one lock, so that writes
    // land between pieces.
    for (int i = 0; i < 100; ++i)
        a.catalogue.addPicture(a.year, QStringLiteral("大图%1").arg(i), Jpeg(20 + i, 700));
    QProcess writer;
    // The helper's error messages go straight to the test's own standard error, while its standard
    // output stays readable for the handshake below.
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/catalogue_helper"),
                 {QStringLiteral("fill"), a.path(), QStringLiteral("150")});
    // Waits for the helper's first line, so that the backup starts when the writing is under way.
    // Otherwise it could be done before the first row was added.
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    ASSERT_TRUE(writer.readLine().startsWith("filling"));

    const QString dest = a.catalogue.dirPath() + QStringLiteral("/b.mdb");
    const ToolRun run = Tool({"backup", a.path(), dest});
    // Asked before the wait for the writer's end, after which the answer would tell nothing about
    // the time of the backup.
    const bool writerRan = writer.state() == QProcess::Running;
    writer.waitForFinished(120000);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(writerRan) << "the writer ended before the backup did";
    EXPECT_EQ(Tool({"check", dest}).code, 0);

    const QStringList copied = RowsOf(dest);
    const QStringList all = Rows(a.catalogue.db());
    // Fewer rows in the copy prove that the writer added some after the state that was copied.
    ASSERT_LT(copied.size(), all.size());
    // The writer only adds rows with rising IDs: the copy is a prefix of them.
    for (int i = 0; i < copied.size(); ++i)
        ASSERT_EQ(copied[i], all[i]) << i;
    // Every group is there whole or not at all: four rows a group, after the
    // album's own rows.
    EXPECT_EQ((copied.size() - 105) % 4, 0) << copied.size();
}

TEST(CatalogueExport, TreeAsFilesWithNotesAndReversibleNames) {
    Album a;
    Database& db = a.catalogue.db();
    // A slash cannot stand in a file name. It becomes %2F, and the row's ID is appended, so that a
    // picture really called "a%2Fb" would not end up with the same name.
    const qint32 slash = a.catalogue.addPicture(a.year, QStringLiteral("a/b"), Jpeg(3));
    const qint32 twin1 = a.catalogue.addPicture(a.year, QStringLiteral("双"), Jpeg(4));
    const qint32 twin2 = a.catalogue.addPicture(a.year, QStringLiteral("双"), Jpeg(5));
    // 120 characters of 3 bytes each in UTF-8: past the 255 bytes a file name may have, though far
    // below 255 when counted in characters.
    const QString longName = QString(120, QChar(u'长')); // 360 bytes
    const qint32 longId = a.catalogue.addPicture(a.year, longName, Jpeg(6));
    // The NUL is put in as a character of its own; C functions would take it for the end of the
    // name, so export has to write it as %00.
    const qint32 nul =
        a.catalogue.addPicture(a.year, QStringLiteral("x") + QChar(0) + "y", Jpeg(7));
    // A folder with this name would stand for the directory above it and lead the export out of
    // its place. With the ID appended it is an ordinary name.
    const qint32 dot = a.catalogue.addFolder(a.album, QStringLiteral(".."));
    Execute(db, "UPDATE PData SET Note = '' WHERE ID = " + QByteArray::number(a.top));
    const QString dest = a.catalogue.dirPath() + QStringLiteral("/导出");

    const ToolRun run = Tool({"export", a.path(), dest});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString year = dest + QStringLiteral("/相册/2019/");
    EXPECT_EQ(FileBytes(year + QStringLiteral("海边.jpg")), ReadItemRow(db, a.beach)->pic);
    // A picture's note goes into a file with the picture's whole name plus ".txt", and a folder's
    // note into .note.txt inside the folder.
    EXPECT_EQ(FileBytes(year + QStringLiteral("海边.jpg.txt")),
              QStringLiteral("海边.jpg").toUtf8());
    EXPECT_EQ(FileBytes(dest + QStringLiteral("/相册/.note.txt")), QStringLiteral("相册").toUtf8());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/相册/红.bmp")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/top.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/top.jpg.txt"))); // no note, no file
    // Owner-only, as the umask allows: what leaves the catalogue leaves its key.
    for (const QString& path : {dest, dest + QStringLiteral("/相册"), year})
        EXPECT_EQ(ModeOf(path), mode_t(0700)) << path.toStdString();
    for (const QString& path :
         {year + QStringLiteral("海边.jpg"), year + QStringLiteral("海边.jpg.txt")})
        EXPECT_EQ(ModeOf(path), mode_t(0600)) << path.toStdString();

    const struct {
        qint32 id;
        QString name;
    } renamed[] = {
        {slash, "a%2Fb~" + QString::number(slash) + ".jpg"},
        {twin2, QStringLiteral("双~") + QString::number(twin2) + ".jpg"},
        {nul, "x%00y~" + QString::number(nul) + ".jpg"},
        {dot, "..~" + QString::number(dot)},
    };
    for (const auto& r : renamed) {
        // The folder named ".." lies in 相册; the renamed pictures all lie in 相册/2019.
        const QString dirOf = r.id == dot ? dest + QStringLiteral("/相册/") : year;
        EXPECT_TRUE(QFileInfo::exists(dirOf + r.name)) << r.name.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("（ID %1）：改名为“").arg(r.id) + r.name + "”"))
            << run.out.toStdString();
    }
    EXPECT_EQ(FileBytes(year + QStringLiteral("双.jpg")), Jpeg(4)); // the lower ID keeps the name
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID %1）：改名").arg(twin1)));
    // Searched by its first ten characters, since the test does not fix where the name is cut. The
    // pattern ends in .jpg, so the note beside the picture, ending in .jpg.txt, is not found.
    const QStringList longFiles =
        QDir(year).entryList({QString(10, QChar(u'长')) + "*.jpg"}, QDir::Files);
    ASSERT_EQ(longFiles.size(), 1);
    // The 4 bytes are those of ".txt": the name must be short enough, at most 251 bytes, for the
    // note's file name to fit as well.
    EXPECT_LE(longFiles[0].toUtf8().size() + 4, 255);
    EXPECT_TRUE(longFiles[0].endsWith(QStringLiteral("~%1.jpg").arg(longId)));
    EXPECT_EQ(FileBytes(year + longFiles[0]), Jpeg(6));

    // The same catalogue exports to the same names.
    const ToolRun again = Tool({"export", a.path(), dest + "2"});
    // Drops the last two parts of the output: the closing line, which need not agree for two
    // destinations, and the empty part after the last newline. What is left, with the renamings,
    // has to be the same.
    EXPECT_EQ(again.out.section('\n', 0, -3), run.out.section('\n', 0, -3));
}

TEST(CatalogueExport, LockedFoldersOnlyWithTheirPassword) {
    Album a;
    const qint32 locked = a.catalogue.addFolder(a.album, QStringLiteral("私密"), ikLockedFolder,
                                                MakeStoredPassword(QStringLiteral("k1")));
    a.catalogue.addPicture(locked, QStringLiteral("秘"), Jpeg(9));
    const QString dir = a.catalogue.dirPath();
    const QString secret = QStringLiteral("/相册/私密/秘.jpg");

    // A locked folder passed over is not a failure: the exit code stays 0, and the output names
    // the folder so that the user knows what is missing. The same holds below for a wrong password
    // and for none.
    const ToolRun skipped = Tool({"export", a.path(), dir + "/e1"});
    EXPECT_EQ(skipped.code, 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/e1" + secret));
    EXPECT_TRUE(skipped.out.contains(QStringLiteral("“相册/私密”（ID %1）：已加锁").arg(locked)));

    const ToolRun wrong =
        Tool({"export", "--unlock", "--password-stdin", a.path(), dir + "/e2"}, "no\n");
    EXPECT_EQ(wrong.code, 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/e2" + secret));
    EXPECT_TRUE(wrong.out.contains(QStringLiteral("密码不正确")));

    const ToolRun noInput =
        Tool({"export", "--unlock", "--password-stdin", a.path(), dir + "/e6"}, "");
    EXPECT_EQ(noInput.code, 0);
    EXPECT_FALSE(QFileInfo::exists(dir + "/e6" + secret));
    // Running out of passwords costs just the locked folder; the rest of the tree is still
    // exported.
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/e6/相册/2019/海边.jpg")));
    EXPECT_TRUE(noInput.out.contains(QStringLiteral("没有输入密码，没有导出")));

    const ToolRun unlocked =
        Tool({"export", "--unlock", "--password-stdin", a.path(), dir + "/e3"}, "k1\n");
    EXPECT_EQ(unlocked.code, 0) << unlocked.err.toStdString();
    EXPECT_EQ(FileBytes(dir + "/e3" + secret), Jpeg(9));

    const ToolRun folder =
        Tool({"export", "--folder", QStringLiteral("相册/2019"), a.path(), dir + "/e4"});
    EXPECT_EQ(folder.code, 0) << folder.err.toStdString();
    // With --folder the named folder becomes the destination itself: its picture lies directly in
    // e4, not in e4/相册/2019, and .note.txt is that folder's own note.
    EXPECT_EQ(
        QDir(dir + "/e4").entryList(QDir::Files | QDir::Hidden),
        (QStringList{".note.txt", QStringLiteral("海边.jpg"), QStringLiteral("海边.jpg.txt")}));
    // Here the locked folder is the one thing asked for. Passing over it would leave nothing to
    // export, so this is an error with exit 1 and creates no destination.
    const ToolRun inside =
        Tool({"export", "--folder", QStringLiteral("相册/私密"), a.path(), dir + "/e5"});
    EXPECT_EQ(inside.code, 1);
    EXPECT_FALSE(QFileInfo::exists(dir + "/e5"));
}

TEST(CatalogueExport, DamageAndFailuresLoseNothing) {
    Album a;
    const qint32 large = a.catalogue.addPicture(a.year, QStringLiteral("大图"), LargeJpeg());
    a.catalogue.db().close();
    FlipByte(a.path(), QFileInfo(a.path()).size() / 2);
    const QString dir = a.catalogue.dirPath();

    // A damaged picture: every other one is written, the damaged one listed.
    const ToolRun damaged = Tool({"export", a.path(), dir + "/e"});
    // The exit code is 1 although all the readable pictures were written, so that a script notices
    // the missing one.
    EXPECT_EQ(damaged.code, 1);
    EXPECT_TRUE(damaged.out.contains(
        QStringLiteral("“相册/2019/大图.jpg”（ID %1）：图片已损坏").arg(large)));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/e/相册/2019/大图.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/e/相册/2019/海边.jpg")));

    // An existing destination, a full disk, Ctrl+C: no partial output.
    const ToolRun exists = Tool({"export", a.path(), dir + "/e"});
    EXPECT_EQ(exists.code, 1);
    EXPECT_TRUE(exists.err.contains(QStringLiteral("已经存在")));
    // A write that fails is treated differently from a damaged picture: the export is given up and
    // what was written so far is removed, instead of going on with the next picture.
    const ToolRun full = Tool({"export", a.path(), dir + "/full"}, {}, {1000});
    EXPECT_EQ(full.code, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("没有留下不完整的结果")))
        << full.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/full"));
    EXPECT_TRUE(PartialFiles(dir).isEmpty());
}

TEST(CatalogueRestore, PutsTheBackupInPlaceKeepingTheOldFile) {
    Album a;
    const QString dir = a.catalogue.dirPath();
    ASSERT_EQ(Tool({"backup", a.path(), dir + "/b.mdb"}).code, 0);
    const QStringList backedUp = Rows(a.catalogue.db());
    // Makes the catalogue differ from its backup. Without this row, a restore that did nothing
    // would pass the comparisons below.
    a.catalogue.addFolder(0, QStringLiteral("后来的"));
    const QStringList later = Rows(a.catalogue.db());
    a.catalogue.db().close();

    {
        // The program's lock: restore and compact keep off.
        CatalogueLock program;
        // The lock is held by the test's process, as a running program would hold it. The block
        // around it matters: it ends the lock's life before the restore below, which has to
        // succeed.
        ASSERT_TRUE(program.acquire(a.path()));
        const ToolRun refused = Tool({"restore", dir + "/b.mdb", a.path()});
        EXPECT_EQ(refused.code, 1);
        EXPECT_TRUE(refused.err.contains(QStringLiteral("程序正在使用图片库")));
        const ToolRun compact = Tool({"compact", a.path()});
        EXPECT_EQ(compact.code, 1);
        EXPECT_TRUE(compact.err.contains(QStringLiteral("程序正在使用图片库")));
        EXPECT_EQ(RowsOf(a.path()), later);
    }
    const ToolRun run = Tool({"restore", dir + "/b.mdb", a.path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_EQ(RowsOf(a.path()), backedUp);
    // The replaced file is kept under this name with the rows it had last, the folder added after
    // the backup included.
    EXPECT_EQ(RowsOf(a.path() + ".before-restore"), later);
    EXPECT_TRUE(PartialFiles(dir).isEmpty());

    // A second restore would lose the kept file: refused.
    const ToolRun again = Tool({"restore", dir + "/b.mdb", a.path()});
    // .before-restore still exists from the first run. Replacing it would destroy the one copy of
    // the later rows, so the restore is refused.
    EXPECT_EQ(again.code, 1);
    EXPECT_EQ(RowsOf(a.path() + ".before-restore"), later);
}

TEST(CatalogueRestore, RefusesADamagedBackup) {
    Album a;
    Album backup;
    backup.catalogue.addPicture(backup.year, QStringLiteral("大图"), LargeJpeg());
    backup.catalogue.db().close();
    FlipByte(backup.path(), QFileInfo(backup.path()).size() / 2);
    const QStringList rows = Rows(a.catalogue.db());
    const ToolRun run = Tool({"restore", backup.path(), a.path()});
    EXPECT_EQ(run.code, 1);
    // The damaged picture exists in the backup alone, so its name in the message shows that the
    // backup was examined before the catalogue was touched.
    EXPECT_TRUE(run.err.contains(QStringLiteral("大图.jpg"))) << run.err.toStdString();
    EXPECT_EQ(Rows(a.catalogue.db()), rows);
    EXPECT_FALSE(QFileInfo::exists(a.path() + ".before-restore"));
    EXPECT_TRUE(PartialFiles(a.catalogue.dirPath()).isEmpty());
}

TEST(CatalogueDuplicates, GroupsPicturesWithTheSameBytes) {
    Album a;
    const qint32 copy1 = a.catalogue.addPicture(a.album, QStringLiteral("再一次"), Jpeg(1));
    const qint32 copy2 = a.catalogue.addPicture(0, QStringLiteral("第三次"), Jpeg(1));
    QByteArray sameSize = Jpeg(1);
    // Changes one bit just before the two-byte marker that ends a JPEG. The length stays the same,
    // so a comparison by size alone would wrongly put this picture into the group.
    sameSize[sameSize.size() - 3] = char(sameSize[sameSize.size() - 3] ^ 1);
    const qint32 other = a.catalogue.addPicture(0, QStringLiteral("差一点"), sameSize);

    const ToolRun run = Tool({"duplicates", "--json", a.path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.trimmed().split('\n');
    // One line for the single group and one for the summary; a second group or a stray message
    // would add a line.
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    const QJsonObject group = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QStringList paths;
    for (const auto& item : group.value("items").toArray())
        paths << item.toObject().value("path").toString();
    // The test does not care in which order a group lists its pictures, so both sides are compared
    // sorted.
    paths.sort();
    EXPECT_EQ(paths,
              (QStringList{QStringLiteral("相册/2019/海边.jpg"), QStringLiteral("相册/再一次.jpg"),
                           QStringLiteral("第三次.jpg")}));
    EXPECT_EQ(QJsonDocument::fromJson(lines[1].toUtf8()).object().value("groups").toInt(), 1);
    Q_UNUSED(copy1);
    Q_UNUSED(copy2);
    EXPECT_FALSE(run.out.contains(QStringLiteral("\"id\":%1").arg(other)));
}

TEST(CatalogueCompact, GivesDeletedPicturesSpaceBackKeepingThePassword) {
    Album a;
    std::vector<qint32> large;
    for (int i = 0; i < 4; ++i)
        large.push_back(a.catalogue.addPicture(a.year, QString::number(i), Jpeg(30 + i, 500)));
    KeyWithPassword(a.catalogue.db(), QStringLiteral("pw"));
    for (const qint32 id : large)
        DeleteItemRow(a.catalogue.db(), id);
    // Read after the deletions, so these are the rows that must survive compacting.
    const QStringList rows = Rows(a.catalogue.db());
    a.catalogue.db().close();
    // Deleting the pictures has not given their space back, so this size still includes it. The
    // four large pictures made up most of the file, which is why less than half must be left
    // afterwards.
    const qint64 before = QFileInfo(a.path()).size();

    const ToolRun run = Tool({"compact", "--json", "--password-stdin", a.path()}, "pw\n");
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QJsonObject sizes = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(sizes.value("bytesBefore").toInteger(), before);
    EXPECT_EQ(sizes.value("bytesAfter").toInteger(), QFileInfo(a.path()).size());
    EXPECT_LT(QFileInfo(a.path()).size(), before / 2);
    EXPECT_EQ(RowsOf(a.path(), QStringLiteral("pw")), rows);
}

TEST(CatalogueHelp, SaysWhatEachCommandDoesInChineseAndEnglish) {
    const struct {
        QString lang;
        QString words;
    } cases[] = {
        {QStringLiteral("zh_CN.UTF-8"), QStringLiteral("检查文件的完整性")},
        {QStringLiteral("C"), QStringLiteral("Checks the file's integrity")},
    };
    for (const auto& c : cases) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // LC_ALL and LC_MESSAGES take precedence over LANG. Left in the environment of whoever
        // runs the tests, they would choose the language in place of the case.
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", c.lang);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(CATALOGUE_TOOL), {"--help"});
        process.waitForFinished();
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(help.contains(c.words)) << help.toStdString();
        // The commands' names are the same in both languages; just the descriptions are
        // translated.
        for (const char* command :
             {"check", "backup", "export", "restore", "duplicates", "compact"})
            EXPECT_TRUE(help.contains(QLatin1String(command))) << command;
    }
    const ToolRun bad = Tool({"frobnicate"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("没有“frobnicate”这个命令")));
}

// Rows the program never writes and the tree cannot hold: each named; an
// older catalogue's password as typed and a real digest are no problem.
TEST(CatalogueCheck, NamesRowsThatBreakTheTreesRules) {
    Album a;
    Database& db = a.catalogue.db();
    // Inserts a row with just the fields a case needs, the ID included, because the IDs themselves
    // are what the first two cases get wrong.
    const auto folder = [&](qint32 id, const QString& name, TItemKind kind, const QString& pass) {
        ItemRow row;
        row.id = id;
        row.fname = name;
        row.folder = kind;
        row.pass = pass;
        InsertItemRow(db, row);
    };
    folder(0, QStringLiteral("零"), ikFolder, {});
    folder(-5, QStringLiteral("负"), ikFolder, {});
    // Begins like an Argon2 digest, but neither its salt nor its hash can be decoded, so there is
    // nothing a typed password could match. The row after it has a plain password that is too
    // long, which must be reported in the same words.
    folder(70, QStringLiteral("坏摘要"), ikLockedFolder,
           QStringLiteral("$argon2id$v=19$m=8,t=1,p=1$not-a-salt$not-a-hash"));
    folder(71, QStringLiteral("太长"), ikLockedFolder, QString(30, QLatin1Char('p')));
    folder(72, QStringLiteral("旧密码"), ikLockedFolder, QStringLiteral("abc"));
    folder(73, QStringLiteral("新密码"), ikLockedFolder, MakeStoredPassword(QStringLiteral("k")));

    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    const struct {
        qint32 id;
        QString what;
    } expected[] = {
        {0, QStringLiteral("ID 是 0")},
        {-5, QStringLiteral("ID 是负数")},
        {70, QStringLiteral("任何密码都打不开这个目录")},
        {71, QStringLiteral("任何密码都打不开这个目录")},
    };
    for (const auto& e : expected) {
        // The colon after the ID picks the lines that are about this row, not those that mention
        // it in passing. There has to be exactly one for each row.
        const QStringList lines =
            run.out.split('\n').filter(QStringLiteral("（ID %1）：").arg(e.id));
        EXPECT_TRUE(lines.size() == 1 && lines[0].contains(e.what)) << e.id << "\n"
                                                                    << run.out.toStdString();
    }
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID 72）"))) << run.out.toStdString();
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID 73）"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("发现 4 个问题"))) << run.out.toStdString();
}

// A chain of folders far deeper than the longest path: checked whole, and
// exported to its last picture; a failure at the bottom leaves nothing.
TEST(CatalogueExport, TreeDeeperThanTheLongestPath) {
    // 4 bytes a level: three times the longest path (the benchmark goes 20,000 deep).
    constexpr int Depth = 3000;
    Album a;
    Database& db = a.catalogue.db();
    // One transaction for all 3000 rows; otherwise each insert would be committed by itself, which
    // takes far longer.
    Execute(db, "BEGIN");
    for (qint32 id = 1000; id < 1000 + Depth; ++id) {
        ItemRow row;
        row.id = id;
        // The first folder lies at the top and each later one in the folder before it: 1001 under
        // 1000, and so on down to 3999, which gets the picture.
        row.pid = id == 1000 ? 0 : id - 1;
        row.fname = QStringLiteral("深");
        row.folder = ikFolder;
        InsertItemRow(db, row);
    }
    Execute(db, "COMMIT");
    // Larger than the Album's own pictures, whose side is 64, so that half its size can serve
    // below as a limit they pass and this one does not.
    const QByteArray bottom = Jpeg(11, 200);
    a.catalogue.addPicture(1000 + Depth - 1, QStringLiteral("底"), bottom);

    const ToolRun check = Tool({"check", a.path()});
    EXPECT_EQ(check.code, 0) << check.out.toStdString();

    const QString dir = a.catalogue.dirPath();
    const ToolRun run = Tool({"export", a.path(), dir + "/e"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // The whole path has about 3000 times 4 bytes, 12000, more than the 4096 Linux takes in one
    // call. The test therefore goes down one directory at a time, opening each relative to the one
    // before.
    int fd = ::open(QFile::encodeName(dir + "/e").constData(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < Depth && fd >= 0; ++level) {
        const int inner =
            ::openat(fd, QStringLiteral("深").toUtf8().constData(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        // If a level is missing, inner is -1. The loop then stops and the assertion after it
        // fails, with no descriptor left open.
        fd = inner;
    }
    ASSERT_GE(fd, 0);
    const int file = ::openat(fd, QStringLiteral("底.jpg").toUtf8().constData(), O_RDONLY);
    ::close(fd);
    ASSERT_GE(file, 0);
    QFile picture;
    // Hands the descriptor to the QFile, which closes it; the test must not close it again.
    ASSERT_TRUE(picture.open(file, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    EXPECT_EQ(picture.readAll(), bottom);

    // The last picture does not fit: the whole deep tree written so far goes.
    const ToolRun full =
        Tool({"export", a.path(), dir + "/f"}, {}, Limits{rlim_t(bottom.size() / 2)});
    EXPECT_EQ(full.code, 1);
    EXPECT_TRUE(full.err.contains(QStringLiteral("没有留下不完整的结果")))
        << full.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/f"));
    EXPECT_TRUE(PartialFiles(dir).isEmpty());
    // Deeper than QTemporaryDir can remove.
    QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), dir + "/e"});
}

// An extension longer than any name may be is cut like a name; the picture
// and every other one are written.
TEST(CatalogueExport, LongExtensionIsCutAndEveryPictureWritten) {
    Album a;
    const QString longExt = QStringLiteral(".") + QString(300, QLatin1Char('e'));
    // The first extension alone, 301 bytes, is longer than a file name may be. In the second case
    // the name has 210 bytes and the extension 101: each would fit, but not both together. The
    // third has no name at all, so there is just the extension to cut.
    const struct {
        QString name;
        QString ext;
    } cases[] = {
        {QStringLiteral("长扩展名"), longExt},
        {QString(70, QChar(u'名')), QStringLiteral(".") + QString(100, QLatin1Char('x'))},
        {QString(), longExt},
    };
    std::vector<std::pair<qint32, QByteArray>> written;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const QByteArray bytes = Jpeg(40 + int(i));
        written.push_back(
            {a.catalogue.addPicture(a.year, cases[i].name, bytes, cases[i].ext), bytes});
    }
    const QString dest = a.catalogue.dirPath() + "/e";
    const ToolRun run = Tool({"export", a.path(), dest});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString year = dest + QStringLiteral("/相册/2019/");
    // The test cannot know where a name was cut, so it looks for the appended ID. The pattern
    // finds the note as well; its name ends in "txt", while these extensions end in e or x, so
    // dropping names that end in t leaves the picture.
    for (const auto& [id, bytes] : written) {
        // The picture, not its note beside it.
        const QStringList found = QDir(year)
                                      .entryList({QStringLiteral("*~%1.*").arg(id)}, QDir::Files)
                                      .filter(QRegularExpression(QStringLiteral("[^t]$")));
        ASSERT_EQ(found.size(), 1) << id << " " << QDir(year).entryList().join(' ').toStdString();
        EXPECT_LE(found[0].toUtf8().size() + 4, 255);
        EXPECT_EQ(FileBytes(year + found[0]), bytes);
        // The message must quote the very name found on disk, or the user could not tell which
        // file belongs to the picture.
        EXPECT_TRUE(
            run.out.contains(QStringLiteral("（ID %1）：改名为“%2”").arg(id).arg(found[0])));
    }
    EXPECT_EQ(FileBytes(year + QStringLiteral("海边.jpg")), Jpeg(1));
}

// A name that holds a terminal's commands (a new window title, a cleared
// screen, a line of its own) is printed escaped by every command that prints
// names; --json keeps it as it is.
TEST(CatalogueOutput, NamesWithControlCharactersCannotActOnTheTerminal) {
    Album a;
    const QString hostile = QStringLiteral("x\x1b]0;pwned\x07\x1b[2J\r\nFORGED 检查完毕\u202e");
    const qint32 folder = a.catalogue.addFolder(a.album, hostile);
    // Chosen so that each command has a reason to print the folder's name: the bytes are no
    // picture, which check reports; both pictures have the same bytes, which duplicates reports;
    // and "a/b" needs a new name, which export reports.
    a.catalogue.addPicture(folder, QStringLiteral("a/b"), QByteArray("no picture"));
    a.catalogue.addPicture(folder, QStringLiteral("二"), QByteArray("no picture"));
    const QString dir = a.catalogue.dirPath();
    const QStringList commands[] = {
        {"check", a.path()},
        {"duplicates", a.path()},
        {"export", a.path(), dir + "/e"},
    };
    for (const QStringList& args : commands) {
        const ToolRun run = Tool(args);
        const QString shown = run.out + run.err;
        EXPECT_TRUE(shown.contains(QStringLiteral("x\\x1b]0;pwned\\x07\\x1b[2J\\x0d\\x0aFORGED")))
            << args[0].toStdString() << "\n"
            << shown.toStdString();
        // Besides the expected escaped text, no raw control character may get through anywhere in
        // the output. U+202E is not a control code but reverses the direction of the text after
        // it, so it is asked for separately.
        for (const QChar c : shown)
            EXPECT_TRUE(c == QLatin1Char('\n') ||
                        (c >= QLatin1Char(' ') && c != QChar(0x7f) && c != QChar(0x202e)))
                << args[0].toStdString() << " prints U+" << std::hex << int(c.unicode());
        // Had the line break in the name been printed as it is, the text after it would begin a
        // line of its own and look like a message from the tool.
        for (const QString& line : shown.split('\n'))
            EXPECT_FALSE(line.startsWith(QStringLiteral("FORGED"))) << args[0].toStdString();
    }
    // JSON has its own escapes for control characters, so parsing gives back the exact name. A
    // program that reads the output needs that name, not the form meant for the screen.
    const ToolRun json = Tool({"check", "--json", a.path()});
    const QJsonObject first =
        QJsonDocument::fromJson(json.out.split('\n').value(0).toUtf8()).object();
    EXPECT_TRUE(first.value("path").toString().contains(hostile)) << json.out.toStdString();
}

// backup and restore write the catalogue's owner-only file owner-only from
// the first byte, and put it in place with the catalogue's own mode.
TEST(CatalogueFiles, BackupAndRestoreKeepTheCataloguesMode) {
    const struct {
        mode_t catalogue;
        mode_t replaced; // 0: no file there before
        mode_t backup;
    } cases[] = {
        {0600, 0, 0600},
        {0640, 0, 0640},
        {0600, 0644, 0600}, // never more open than the catalogue
        {0644, 0600, 0600}, // nor than the file it replaces
    };
    for (const auto& c : cases) {
        Album a;
        const QString dir = a.catalogue.dirPath();
        // Set by chmod, because the mode a new catalogue gets depends on how it was created.
        SetMode(a.path(), c.catalogue);
        const QString dest = dir + "/b.mdb";
        if (c.replaced) {
            QFile old(dest);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.close();
            SetMode(dest, c.replaced);
        }
        // --force is given in the cases without an old file too; there it has nothing to replace.
        const ToolRun backup = Tool({"backup", "--force", a.path(), dest});
        ASSERT_EQ(backup.code, 0) << backup.err.toStdString();
        EXPECT_EQ(ModeOf(dest), c.backup) << std::oct << c.catalogue << " " << c.replaced;

        // Restored over the catalogue: its mode stays, the backup's does not count.
        a.catalogue.db().close();
        // Differs from the catalogue's mode in the first three cases, so a restore that took over
        // the backup's mode would be noticed there.
        SetMode(dest, 0644);
        const ToolRun restore = Tool({"restore", dest, a.path()});
        ASSERT_EQ(restore.code, 0) << restore.err.toStdString();
        EXPECT_EQ(ModeOf(a.path()), c.catalogue) << std::oct << c.catalogue;
        EXPECT_EQ(ModeOf(a.path() + ".before-restore"), c.catalogue);
    }
    // Restored where there was no catalogue: the user's alone.
    Album a;
    const QString dest = a.catalogue.dirPath() + "/b.mdb";
    ASSERT_EQ(Tool({"backup", a.path(), dest}).code, 0);
    SetMode(dest, 0644);
    const QString fresh = a.catalogue.dirPath() + "/new.mdb";
    ASSERT_EQ(Tool({"restore", dest, fresh}).code, 0);
    // The backup is 0644, and a file created in the ordinary way under the umask set in main would
    // be 0644 too, so 0600 has to be the tool's own choice.
    EXPECT_EQ(ModeOf(fresh), mode_t(0600));
}

// A catalogue reached through a link is restored where its file is: the link
// stays a link, the old file is kept beside the file, nothing beside the link.
TEST(CatalogueRestore, ALinkedCatalogueIsRestoredInItsOwnDirectory) {
    Album a;
    const QString dir = a.catalogue.dirPath();
    ASSERT_EQ(Tool({"backup", a.path(), dir + "/b.mdb"}).code, 0);
    const QStringList backedUp = Rows(a.catalogue.db());
    a.catalogue.addFolder(0, QStringLiteral("后来的"));
    const QStringList later = Rows(a.catalogue.db());
    a.catalogue.db().close();
    // A mode unlike the tool's own 0600, to show that the restored file takes it from the file it
    // replaces, even when reached through the link.
    SetMode(a.path(), 0640);
    // The link gets a directory to itself, so the listing at the end shows whatever the tool might
    // have put beside it.
    ASSERT_TRUE(QDir(dir).mkdir("link"));
    const QString link = dir + "/link/show.mdb";
    ASSERT_TRUE(QFile::link(a.path(), link));

    const ToolRun run = Tool({"restore", dir + "/b.mdb", link});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), a.path());
    EXPECT_EQ(RowsOf(a.path()), backedUp);
    // The old file is kept under the name of the real file, not of the link, and the next check
    // makes sure that it is a file and not another link.
    EXPECT_EQ(RowsOf(a.path() + ".before-restore"), later);
    EXPECT_FALSE(QFileInfo(a.path() + ".before-restore").isSymLink());
    EXPECT_EQ(ModeOf(a.path()), mode_t(0640));
    EXPECT_EQ(QDir(dir + "/link")
                  .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{"show.mdb"});
}

// backup --force onto a link replaces the file the link names, where it is;
// a link to nothing is refused.
TEST(CatalogueBackup, ALinkAsDestinationIsFollowedOnce) {
    Album a;
    const QString dir = a.catalogue.dirPath();
    ASSERT_TRUE(QDir(dir).mkdir("real"));
    const QString file = dir + "/real/old.mdb";
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The old file is 0640 and the catalogue 0644; the stricter of the two has to remain after the
    // replacement.
    SetMode(file, 0640);
    SetMode(a.path(), 0644);
    ASSERT_TRUE(QFile::link(file, dir + "/dest.mdb"));

    const ToolRun run = Tool({"backup", "--force", a.path(), dir + "/dest.mdb"});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(dir + "/dest.mdb").isSymLink());
    EXPECT_EQ(RowsOf(file), Rows(a.catalogue.db()));
    EXPECT_EQ(ModeOf(file), mode_t(0640));
    // Both directories are looked at, since the partial file could lie beside the link or beside
    // the file it names.
    EXPECT_TRUE(PartialFiles(dir).isEmpty());
    EXPECT_TRUE(PartialFiles(dir + "/real").isEmpty());

    // The link's target does not exist. Following the link would create a file in a place the user
    // may not expect, so the run must fail and nothing.mdb must not appear.
    ASSERT_TRUE(QFile::link(dir + "/nothing.mdb", dir + "/dangling.mdb"));
    const ToolRun dangling = Tool({"backup", "--force", a.path(), dir + "/dangling.mdb"});
    EXPECT_EQ(dangling.code, 1);
    EXPECT_TRUE(dangling.err.contains(QStringLiteral("指向的文件不存在")))
        << dangling.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(dir + "/nothing.mdb"));
}

// What a killed run leaves beside its target is the user's alone, and the
// next run to the same target removes it; a run that still works keeps its own.
TEST(CatalogueFiles, LeftoversOfKilledRunsGoAtTheNextRun) {
    Album a;
    for (int i = 0; i < 12; ++i)
        a.catalogue.addPicture(a.year, QStringLiteral("大图%1").arg(i), Jpeg(10 + i, 700));
    const QString dir = a.catalogue.dirPath();
    // The backup the restore case needs. It is made before the leftovers are planted, so it plays
    // no part in removing them.
    ASSERT_EQ(Tool({"backup", a.path(), dir + "/b.mdb"}).code, 0);
    a.catalogue.db().close();
    const qint64 dead = DeadProcessId();
    // The test's own process, which is certainly running while the tool looks.
    const qint64 alive = QCoreApplication::applicationPid();
    const struct {
        QStringList args;
        QString target;
    } cases[] = {
        {{"backup", a.path(), dir + "/c.mdb"}, "c.mdb"},
        {{"export", a.path(), dir + "/e"}, "e"},
        {{"restore", dir + "/b.mdb", a.path()}, "show.mdb"},
    };
    for (const auto& c : cases) {
        // Named as the tool names its partial output: a dot, the target's name, ".part-" and a
        // process ID. By that ID the next run can tell an abandoned leftover from one still in
        // use.
        const QString gone = dir + QStringLiteral("/.%1.part-%2").arg(c.target).arg(dead);
        const QString kept = dir + QStringLiteral("/.%1.part-%2").arg(c.target).arg(alive);
        // A directory with something in it, so that removing it takes more than deleting one
        // entry; the "-journal" file beside it has to go as well.
        ASSERT_TRUE(QDir(dir).mkpath(gone + "/sub"));
        for (const QString& path : {gone + "-journal", kept}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const ToolRun run = Tool(c.args);
        EXPECT_EQ(run.code, 0) << c.args.join(' ').toStdString() << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gone)) << gone.toStdString();
        EXPECT_FALSE(QFileInfo::exists(gone + "-journal"));
        EXPECT_TRUE(QFileInfo::exists(kept)) << kept.toStdString();
        // Cleared away because the second part waits for a partial file to appear in this
        // directory; one already there would make it send the signal too early.
        QFile::remove(kept);
    }

    // A real kill -9 while the output is written: what it leaves is owner-only.
    for (const char* command : {"backup", "export"}) {
        const QString dest = dir + "/k-" + command;
        QProcess* process = StartTool({command, a.path(), dest});
        // SIGKILL cannot be caught, so the tool's own tidying does not run and the partial output
        // stays, unless the tool had already finished.
        SignalOnceWriting(process, dir, SIGKILL);
        Finish(process);
        const QStringList left = PartialFiles(dir);
        if (left.isEmpty())
            continue; // done before the kill
        // Export's partial output is a directory, which its owner must be able to enter, hence
        // 0700; backup's is a file.
        EXPECT_EQ(ModeOf(dir + "/" + left[0]),
                  mode_t(QByteArray(command) == "export" ? 0700 : 0600))
            << command;
        EXPECT_EQ(Tool({command, a.path(), dest}).code, 0) << command;
        EXPECT_TRUE(PartialFiles(dir).isEmpty()) << PartialFiles(dir).join(' ').toStdString();
    }
}

// Every password export --unlock needs is asked before the work starts, each
// on a line of its own, never inside the progress line, in the tree's order
// (names whose order no locale's collation changes).
TEST(CataloguePassword, FolderPasswordsAreAskedBeforeTheWork) {
    Album a;
    // Unlocked pictures, so that export has work it could have begun before asking for the
    // passwords.
    for (int i = 0; i < 4; ++i)
        a.catalogue.addPicture(a.year, QStringLiteral("图%1").arg(i), Jpeg(60 + i, 300));
    const qint32 one = a.catalogue.addFolder(a.album, QStringLiteral("锁A"), ikLockedFolder,
                                             MakeStoredPassword(QStringLiteral("p1")));
    a.catalogue.addPicture(one, QStringLiteral("秘一"), Jpeg(70));
    const qint32 two = a.catalogue.addFolder(a.album, QStringLiteral("锁B"), ikLockedFolder,
                                             MakeStoredPassword(QStringLiteral("p2")));
    a.catalogue.addPicture(two, QStringLiteral("秘二"), Jpeg(71));
    const QString dest = a.catalogue.dirPath() + "/e";

    // The answers are handed out in order. If the tool asked for 锁B first, it would get p1, and
    // the files checked at the end would be missing.
    const QString shown =
        QString::fromUtf8(OnTerminal({"export", "--unlock", a.path(), dest}, {"p1", "p2"}));
    const qsizetype first = shown.indexOf(QStringLiteral("加锁目录“相册/锁A”的密码："));
    const qsizetype second = shown.indexOf(QStringLiteral("加锁目录“相册/锁B”的密码："));
    ASSERT_GE(first, 0) << shown.toStdString();
    ASSERT_GT(second, first) << shown.toStdString();
    // The first prompt may be the very first thing on the terminal. The second always has
    // something before it, and that must be a line end.
    EXPECT_TRUE(first == 0 || shown[first - 1] == QLatin1Char('\n')) << shown.toStdString();
    EXPECT_EQ(shown[second - 1], QLatin1Char('\n')) << shown.toStdString();
    // Up to the second prompt the word for exporting must not have appeared; it would mean that
    // the work or its progress line had started between the questions.
    EXPECT_FALSE(shown.left(second).contains(QStringLiteral("导出"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("导出完成"))) << shown.toStdString();
    EXPECT_EQ(FileBytes(dest + QStringLiteral("/相册/锁A/秘一.jpg")), Jpeg(70));
    EXPECT_EQ(FileBytes(dest + QStringLiteral("/相册/锁B/秘二.jpg")), Jpeg(71));
}

// duplicates looks into a locked folder only as export does: with --unlock
// and the folder's password.
TEST(CatalogueDuplicates, LockedFoldersOnlyWithUnlock) {
    Album a;
    const qint32 locked = a.catalogue.addFolder(a.album, QStringLiteral("私密"), ikLockedFolder,
                                                MakeStoredPassword(QStringLiteral("k1")));
    // The picture lies one level further down, in a folder that has no lock itself: the lock has
    // to cover everything below it.
    const qint32 inner = a.catalogue.addFolder(locked, QStringLiteral("里面"));
    // The same bytes as the album's 海边, and no other two pictures here are equal. A group can
    // therefore appear only if the tool looked into the locked folder.
    const qint32 secret = a.catalogue.addPicture(inner, QStringLiteral("秘"), Jpeg(1));
    const struct {
        QStringList options;
        QByteArray input;
        bool listed;
        QString message;
    } cases[] = {
        {{}, {}, false, QStringLiteral("已加锁，没有比较（要比较请加 --unlock）")},
        {{"--unlock", "--password-stdin"}, "no\n", false, QStringLiteral("密码不正确，没有比较")},
        {{"--unlock", "--password-stdin"}, "", false, QStringLiteral("没有输入密码，没有比较")},
        {{"--unlock", "--password-stdin"}, "k1\n", true, QString()},
    };
    for (const auto& c : cases) {
        const ToolRun run =
            Tool(QStringList{"duplicates"} + c.options + QStringList{a.path()}, c.input);
        // Leaving a locked folder out of the comparison is reported but is no error, so all four
        // cases end with 0.
        EXPECT_EQ(run.code, 0) << run.err.toStdString();
        EXPECT_EQ(run.out.contains(QStringLiteral("（ID %1）").arg(secret)), c.listed)
            << run.out.toStdString();
        EXPECT_EQ(run.out.contains(QStringLiteral("1 组相同的图片")), c.listed);
        EXPECT_TRUE(run.out.contains(c.message)) << run.out.toStdString();
    }
}

// vorlamo-newdb makes a catalogue its owner's alone, or less when the umask
// takes more away.
TEST(CatalogueNewdb, CatalogueIsOwnerOnly) {
    const struct {
        mode_t umask;
        mode_t mode;
    } cases[] = {{0022, 0600}, {0002, 0600}, {0077, 0600}, {0277, 0400}};
    // The mode is 0600 without the bits the umask takes. The first three take nothing from the
    // owner; 0277 includes the owner's write bit, 0200, and leaves 0400.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("show.mdb");
        QProcess newdb;
        const mode_t mask = c.umask;
        // Set in the child before it starts the program, so the test's own umask stays the one
        // main chose.
        newdb.setChildProcessModifier([mask] { ::umask(mask); });
        newdb.start(QStringLiteral(NEWDB_TOOL), {path});
        ASSERT_TRUE(newdb.waitForFinished());
        EXPECT_EQ(newdb.exitCode(), 0) << newdb.readAllStandardError().toStdString();
        EXPECT_EQ(ModeOf(path), c.mode) << std::oct << c.umask;
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to exist before the tests run, since they ask it for the program's directory, where
    // catalogue_helper lies, and for the process ID. Like the object below, it lives until the
    // last test has ended.
    QCoreApplication app(argc, argv);
    // The tool runs as a process of its own and takes only key headers with
    // the program's own work: the files made here for it have that work too.
    const RealKeyCost real;
    // The modes the tool's files get are asked of a umask that takes only
    // others' writing away, as most users have.
    ::umask(022);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
