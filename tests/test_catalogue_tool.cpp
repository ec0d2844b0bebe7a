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
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

// Limits put on the tool's process: none, or a largest file it may write (a
// disk that fills up).
struct Limits {
    rlim_t fileBytes = RLIM_INFINITY;
};

QProcess* StartTool(const QStringList& args, const Limits& limits = {}) {
    auto* process = new QProcess;
    // No controlling terminal: a password is never asked on the test's own.
    process->setChildProcessModifier([limits] {
        ::setsid();
        if (limits.fileBytes != RLIM_INFINITY) {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{limits.fileBytes, limits.fileBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
    });
    process->start(QStringLiteral(CATALOGUE_TOOL), args);
    process->waitForStarted();
    return process;
}

ToolRun Finish(QProcess* process, const QByteArray& input = {}) {
    if (!input.isNull())
        process->write(input);
    process->closeWriteChannel();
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
    return Jpeg(7, 700);
}

void FlipByte(const QString& path, qint64 offset) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    file.seek(offset);
    char c = 0;
    file.getChar(&c);
    file.seek(offset);
    file.putChar(char(c ^ 0x5a));
}

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every row, columns in order, as one text each: two catalogues with the
// same rows give the same list.
QStringList Rows(Database& db) {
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

QStringList RowsOf(const QString& path, const QString& password = {}) {
    Database db;
    db.open(path, KeyFor(path, password));
    return Rows(db);
}

// Files left in dir whose name starts with a dot: the tool's partial output.
QStringList PartialFiles(const QString& dir) {
    return QDir(dir)
        .entryList(QDir::Hidden | QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)
        .filter(QStringLiteral(".part-"));
}

// The catalogue most tests start from: "相册/2019/海边.jpg" and company.
struct Album {
    TestCatalogue catalogue;
    qint32 album = 0, year = 0, beach = 0, bmp = 0, top = 0;
    Album() {
        album = catalogue.addFolder(0, QStringLiteral("相册"));
        year = catalogue.addFolder(album, QStringLiteral("2019"));
        beach = catalogue.addPicture(year, QStringLiteral("海边"), Jpeg(1));
        QImage image(8, 6, QImage::Format_RGB32);
        image.fill(Qt::red);
        bmp = catalogue.addPicture(album, QStringLiteral("红"), EncodeBmp(image),
                                   QStringLiteral(".bmp"));
        top = catalogue.addPicture(0, QStringLiteral("top"), Jpeg(2));
    }
    QString path() const { return catalogue.path(); }
};

TEST(CatalogueCheck, WholeCatalogueIsWholeAndSaysSo) {
    Album a;
    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("2 个目录，3 张图片"))) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("没有发现问题")));

    const ToolRun json = Tool({"check", "--json", a.path()});
    EXPECT_EQ(json.code, 0);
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
    ItemRow loopA = orphan, loopB = orphan;
    loopA.id = 60, loopA.pid = 61, loopA.fname = QStringLiteral("甲");
    loopB.id = 61, loopB.pid = 60, loopB.fname = QStringLiteral("乙");
    InsertItemRow(db, loopA);
    InsertItemRow(db, loopB);
    const qint32 under = a.catalogue.addPicture(a.beach, QStringLiteral("下面"), Jpeg(3));
    const qint32 lockless = a.catalogue.addFolder(a.album, QStringLiteral("锁"), ikLockedFolder);
    const qint32 notJpeg =
        a.catalogue.addPicture(a.year, QStringLiteral("假的"), QByteArray("not a picture"));
    const qint32 empty = a.catalogue.addPicture(a.year, QStringLiteral("空"), QByteArray());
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
        bool found = false;
        for (const QString& line : run.out.split('\n'))
            found = found ||
                    (line.contains(QStringLiteral("（ID %1）").arg(e.id)) &&
                     line.contains(e.what) && (e.id == 60 || e.id == 61 || line.contains(e.path)));
        EXPECT_TRUE(found) << e.id << " " << e.what.toStdString() << "\n" << run.out.toStdString();
    }
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID %1）").arg(a.top)));
    EXPECT_TRUE(run.out.contains(QStringLiteral("发现 7 个问题"))) << run.out.toStdString();
}

TEST(CatalogueCheck, DamagedPageNamesThePicture) {
    Album a;
    const qint32 large = a.catalogue.addPicture(a.year, QStringLiteral("大图"), LargeJpeg());
    a.catalogue.db().close();
    FlipByte(a.path(), QFileInfo(a.path()).size() / 2);
    const QByteArray before = FileBytes(a.path());

    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(
        run.out.contains(QStringLiteral("“相册/2019/大图.jpg”（ID %1）：图片已损坏").arg(large)))
        << run.out.toStdString();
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
    a.catalogue.db().close();
    QFile::copy(a.path(), dir.filePath("short.mdb"));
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
        EXPECT_LT(clock.elapsed(), 20000); // a FIFO never makes it wait for a writer
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System).size(), 3);
}

// Past its key, a file cut short is a damaged catalogue: exit 1, not 2.
TEST(CatalogueCheck, TruncatedFileIsDamaged) {
    Album a;
    a.catalogue.addPicture(a.year, QStringLiteral("大图"), LargeJpeg());
    a.catalogue.db().close();
    QFile::resize(a.path(), QFileInfo(a.path()).size() / 2);
    const ToolRun run = Tool({"check", a.path()});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("已损坏"))) << run.err.toStdString();
}

// A catalogue keyed from the program password: the password comes from
// standard input or the terminal, never from an argument.
TEST(CataloguePassword, KeyedCatalogueOpensOnlyWithItsPassword) {
    Album a;
    KeyWithPassword(a.catalogue.db(), QStringLiteral("秘密 pass"));
    a.catalogue.db().close();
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

    Album damaged;
    const qint32 large =
        damaged.catalogue.addPicture(damaged.year, QStringLiteral("大图"), LargeJpeg());
    damaged.catalogue.db().close();
    FlipByte(damaged.path(), QFileInfo(damaged.path()).size() / 2);

    const struct {
        QStringList args;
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
    int interrupted = 0;
    for (const char* command : {"backup", "export"}) {
        const QString dest = dir + "/" + command;
        QProcess* process = StartTool({command, a.path(), dest});
        QElapsedTimer clock;
        clock.start();
        while (PartialFiles(dir).isEmpty() && clock.elapsed() < 20000 &&
               process->state() == QProcess::Running)
            QThread::usleep(200);
        ::kill(pid_t(process->processId()), SIGINT);
        const ToolRun run = Finish(process);
        EXPECT_TRUE(PartialFiles(dir).isEmpty()) << command;
        if (run.code == 0)
            continue; // done before the signal came
        ++interrupted;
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
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(QCoreApplication::applicationDirPath() + QStringLiteral("/catalogue_helper"),
                 {QStringLiteral("fill"), a.path(), QStringLiteral("150")});
    ASSERT_TRUE(writer.waitForReadyRead(20000));
    ASSERT_TRUE(writer.readLine().startsWith("filling"));

    const QString dest = a.catalogue.dirPath() + QStringLiteral("/b.mdb");
    const ToolRun run = Tool({"backup", a.path(), dest});
    const bool writerRan = writer.state() == QProcess::Running;
    writer.waitForFinished(120000);
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(writerRan) << "the writer ended before the backup did";
    EXPECT_EQ(Tool({"check", dest}).code, 0);

    const QStringList copied = RowsOf(dest);
    const QStringList all = Rows(a.catalogue.db());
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
    const qint32 slash = a.catalogue.addPicture(a.year, QStringLiteral("a/b"), Jpeg(3));
    const qint32 twin1 = a.catalogue.addPicture(a.year, QStringLiteral("双"), Jpeg(4));
    const qint32 twin2 = a.catalogue.addPicture(a.year, QStringLiteral("双"), Jpeg(5));
    const QString longName = QString(120, QChar(u'长')); // 360 bytes
    const qint32 longId = a.catalogue.addPicture(a.year, longName, Jpeg(6));
    const qint32 nul =
        a.catalogue.addPicture(a.year, QStringLiteral("x") + QChar(0) + "y", Jpeg(7));
    const qint32 dot = a.catalogue.addFolder(a.album, QStringLiteral(".."));
    Execute(db, "UPDATE PData SET Note = '' WHERE ID = " + QByteArray::number(a.top));
    const QString dest = a.catalogue.dirPath() + QStringLiteral("/导出");

    const ToolRun run = Tool({"export", a.path(), dest});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QString year = dest + QStringLiteral("/相册/2019/");
    EXPECT_EQ(FileBytes(year + QStringLiteral("海边.jpg")), ReadItemRow(db, a.beach)->pic);
    EXPECT_EQ(FileBytes(year + QStringLiteral("海边.jpg.txt")),
              QStringLiteral("海边.jpg").toUtf8());
    EXPECT_EQ(FileBytes(dest + QStringLiteral("/相册/.note.txt")), QStringLiteral("相册").toUtf8());
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/相册/红.bmp")));
    EXPECT_TRUE(QFileInfo::exists(dest + QStringLiteral("/top.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dest + QStringLiteral("/top.jpg.txt"))); // no note, no file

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
        const QString dirOf = r.id == dot ? dest + QStringLiteral("/相册/") : year;
        EXPECT_TRUE(QFileInfo::exists(dirOf + r.name)) << r.name.toStdString();
        EXPECT_TRUE(run.out.contains(QStringLiteral("（ID %1）：改名为“").arg(r.id) + r.name + "”"))
            << run.out.toStdString();
    }
    EXPECT_EQ(FileBytes(year + QStringLiteral("双.jpg")), Jpeg(4)); // the lower ID keeps the name
    EXPECT_FALSE(run.out.contains(QStringLiteral("（ID %1）：改名").arg(twin1)));
    const QStringList longFiles =
        QDir(year).entryList({QString(10, QChar(u'长')) + "*.jpg"}, QDir::Files);
    ASSERT_EQ(longFiles.size(), 1);
    EXPECT_LE(longFiles[0].toUtf8().size() + 4, 255);
    EXPECT_TRUE(longFiles[0].endsWith(QStringLiteral("~%1.jpg").arg(longId)));
    EXPECT_EQ(FileBytes(year + longFiles[0]), Jpeg(6));

    // The same catalogue exports to the same names.
    const ToolRun again = Tool({"export", a.path(), dest + "2"});
    EXPECT_EQ(again.out.section('\n', 0, -3), run.out.section('\n', 0, -3));
}

TEST(CatalogueExport, LockedFoldersOnlyWithTheirPassword) {
    Album a;
    const qint32 locked = a.catalogue.addFolder(a.album, QStringLiteral("私密"), ikLockedFolder,
                                                MakeStoredPassword(QStringLiteral("k1")));
    a.catalogue.addPicture(locked, QStringLiteral("秘"), Jpeg(9));
    const QString dir = a.catalogue.dirPath();
    const QString secret = QStringLiteral("/相册/私密/秘.jpg");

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
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/e6/相册/2019/海边.jpg")));
    EXPECT_TRUE(noInput.out.contains(QStringLiteral("没有输入密码，没有导出")));

    const ToolRun unlocked =
        Tool({"export", "--unlock", "--password-stdin", a.path(), dir + "/e3"}, "k1\n");
    EXPECT_EQ(unlocked.code, 0) << unlocked.err.toStdString();
    EXPECT_EQ(FileBytes(dir + "/e3" + secret), Jpeg(9));

    const ToolRun folder =
        Tool({"export", "--folder", QStringLiteral("相册/2019"), a.path(), dir + "/e4"});
    EXPECT_EQ(folder.code, 0) << folder.err.toStdString();
    EXPECT_EQ(
        QDir(dir + "/e4").entryList(QDir::Files | QDir::Hidden),
        (QStringList{".note.txt", QStringLiteral("海边.jpg"), QStringLiteral("海边.jpg.txt")}));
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
    EXPECT_EQ(damaged.code, 1);
    EXPECT_TRUE(damaged.out.contains(
        QStringLiteral("“相册/2019/大图.jpg”（ID %1）：图片已损坏").arg(large)));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/e/相册/2019/大图.jpg")));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/e/相册/2019/海边.jpg")));

    // An existing destination, a full disk, Ctrl+C: no partial output.
    const ToolRun exists = Tool({"export", a.path(), dir + "/e"});
    EXPECT_EQ(exists.code, 1);
    EXPECT_TRUE(exists.err.contains(QStringLiteral("已经存在")));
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
    a.catalogue.addFolder(0, QStringLiteral("后来的"));
    const QStringList later = Rows(a.catalogue.db());
    a.catalogue.db().close();

    {
        // The program's lock: restore and compact keep off.
        CatalogueLock program;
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
    EXPECT_EQ(RowsOf(a.path() + ".before-restore"), later);
    EXPECT_TRUE(PartialFiles(dir).isEmpty());

    // A second restore would lose the kept file: refused.
    const ToolRun again = Tool({"restore", dir + "/b.mdb", a.path()});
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
    sameSize[sameSize.size() - 3] = char(sameSize[sameSize.size() - 3] ^ 1);
    const qint32 other = a.catalogue.addPicture(0, QStringLiteral("差一点"), sameSize);

    const ToolRun run = Tool({"duplicates", "--json", a.path()});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const QStringList lines = run.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << run.out.toStdString();
    const QJsonObject group = QJsonDocument::fromJson(lines[0].toUtf8()).object();
    QStringList paths;
    for (const auto& item : group.value("items").toArray())
        paths << item.toObject().value("path").toString();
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
    const QStringList rows = Rows(a.catalogue.db());
    a.catalogue.db().close();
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
        env.remove("LC_ALL");
        env.remove("LC_MESSAGES");
        env.insert("LANG", c.lang);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(CATALOGUE_TOOL), {"--help"});
        process.waitForFinished();
        const QString help = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_EQ(process.exitCode(), 0);
        EXPECT_TRUE(help.contains(c.words)) << help.toStdString();
        for (const char* command :
             {"check", "backup", "export", "restore", "duplicates", "compact"})
            EXPECT_TRUE(help.contains(QLatin1String(command))) << command;
    }
    const ToolRun bad = Tool({"frobnicate"});
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.contains(QStringLiteral("没有“frobnicate”这个命令")));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The tool runs as a process of its own and takes only key headers with
    // the program's own work: the files made here for it have that work too.
    const RealKeyCost real;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
