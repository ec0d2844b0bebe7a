// 文件 → 备份图片库, 检查图片库 and 导出图片库: the whole catalogue from the window.
#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/LongWork.h"
#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/Answers.h"
#include "support/MainWindow.h"
#include "support/Pictures.h"
#include "support/TestCatalogue.h"
#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/FolderGrid.h"
#include "ui/FolderGridModel.h"
#include "ui/Prompts.h"

#include <QAction>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QMap>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers the next file or folder dialog with path, as typed into it.
void AnswerPath(const QString& path) {
    Prompts::AnswerNext([path](QDialog& d) {
        auto& dialog = static_cast<QFileDialog&>(d);
        dialog.setDirectory(QFileInfo(path).absolutePath());
        dialog.selectFile(path);
        return int(QDialog::Accepted);
    });
}

// Every row of PData, whole, by ID.
QStringList Rows(Database& db) {
    QStringList rows;
    Statement select(db, "SELECT ID, PID, FName, Ext, Folder, BMark, Pass, Note, Pic FROM PData "
                         "ORDER BY ID");
    while (select.step()) {
        QStringList columns;
        for (int column = 0; column < 8; ++column)
            columns << select.text(column);
        columns << QString::fromLatin1(select.bytes(8).toHex());
        rows << columns.join(QLatin1Char('|'));
    }
    return rows;
}

// Every file and directory under root by its relative path, with a file's bytes.
QMap<QString, QByteArray> Tree(const QString& root) {
    QMap<QString, QByteArray> tree;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        const QString relative = QDir(root).relativeFilePath(path);
        if (QFileInfo(path).isDir())
            tree.insert(relative + QLatin1Char('/'), {});
        else if (file.open(QIODevice::ReadOnly))
            tree.insert(relative, file.readAll());
    }
    return tree;
}

// Some pictures with thumbnails to make, notes, a name the file system cannot
// hold as it is, and a locked folder. Returns the locked folder's ID.
qint32 Fill(TestCatalogue& cat) {
    const qint32 album = cat.addFolder(0, QStringLiteral("album"));
    for (int i = 0; i < 12; ++i)
        cat.addPicture(album, QStringLiteral("海边 %1").arg(i),
                       Pictures::FlatJpeg(QSize(400 + i, 300), QColor(20 * i, 80, 160)));
    cat.add({500,
             album,
             QStringLiteral("a/b"),
             QStringLiteral(".jpg"),
             Pictures::FlatJpeg(QSize(40, 30), Qt::red),
             ikPicture,
             false,
             {},
             QStringLiteral("备注")});
    const qint32 inner = cat.addFolder(album, QStringLiteral("Äpfel"));
    cat.addPicture(inner, QStringLiteral("apple"), Pictures::FlatBmp(QSize(8, 8), Qt::green),
                   QStringLiteral(".bmp"));
    const qint32 locked = cat.addFolder(0, QStringLiteral("私密"), ikLockedFolder,
                                        MakeStoredPassword(QStringLiteral("k1")));
    cat.addPicture(locked, QStringLiteral("秘"), Pictures::FlatJpeg(QSize(20, 20), Qt::blue));
    return locked;
}

} // namespace

class MaintenanceCommandsTest : public QObject {
    Q_OBJECT

    QList<Prompts::Shown> shown() { return Prompts::TakeShown(); }

private slots:
    void initTestCase() { Prompts::SetUnattended(true); }
    void cleanup() { QCOMPARE(Prompts::PendingAnswers(), 0); }

    void menuItemsAfterTheFileMenusOwn() {
        TestCatalogue cat;
        MainWindow form(cat.path());
        QVERIFY(form.start());
        QStringList names;
        for (QAction* action : form.form().findChild<QMenu*>(QStringLiteral("F1Menu"))->actions())
            names << action->objectName();
        QCOMPARE(
            names.mid(names.indexOf(QStringLiteral("InFolderMenu")) + 1),
            (QStringList{"N40", "BackupMenu", "CheckMenu", "ExportTreeMenu", "N7", "ExitMenu"}));
        QCOMPARE(form.Item("BackupMenu")->text(), QStringLiteral("备份图片库(&B)..."));
        QCOMPARE(form.Item("CheckMenu")->text(), QStringLiteral("检查图片库(&K)"));
        QCOMPARE(form.Item("ExportTreeMenu")->text(), QStringLiteral("导出图片库(&E)..."));
        for (const char* name : {"BackupMenu", "CheckMenu", "ExportTreeMenu"})
            QVERIFY(!form.Item(name)->statusTip().isEmpty());
    }

    // Taken while a folder's grid shows and its thumbnails are being made
    // (their rows written on another connection meanwhile): the copy opens
    // with the catalogue's key, or its password, and has the same rows.
    void backupWhileAFolderGridShows_data() {
        QTest::addColumn<QString>("password");
        QTest::newRow("build key") << QString();
        QTest::newRow("password-keyed") << QStringLiteral("口令 pw");
    }
    void backupWhileAFolderGridShows() {
        QFETCH(QString, password);
        TestCatalogue cat;
        Fill(cat);
        if (!password.isEmpty())
            KeyWithPassword(cat.db(), password);
        cat.db().close();
        if (!password.isEmpty())
            Answers::Passwords({password}, {"Edit1"});
        MainWindow form(cat.path());
        QVERIFY(form.start());
        form.select(form.node(QStringLiteral("album")));
        QVERIFY(form.context().grid->gridModel().rowCount() > 0);
        shown();

        const QString copy = cat.dirPath() + QStringLiteral("/copy.mdb");
        AnswerPath(copy);
        form.trigger("BackupMenu");
        form.waitForWork();
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        QVERIFY2(s[1].text.startsWith(QStringLiteral("备份完成：“%1”").arg(copy)),
                 qPrintable(s[1].text));

        form.form().close();
        Database original;
        original.open(cat.path(), KeyFor(cat.path(), password));
        Database copied;
        copied.open(copy, KeyFor(copy, password));
        QCOMPARE(Rows(copied), Rows(original));
        QCOMPARE(Rows(copied).size(), 18);
        QCOMPARE(QFileInfo(copy).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
    }

    // Cancel while the copy waits for a writer elsewhere (as long as it
    // writes, not only a statement's busy timeout), and a copy that
    // fails its check: no file is left, and only the failure is told. No
    // other command starts meanwhile.
    void backupCancelledOrFailedLeavesNothing() {
        TestCatalogue cat;
        Fill(cat);
        MainWindow form(cat.path());
        QVERIFY(form.start());
        // The worker's connection is opened by its first work, not under the lock below.
        form.trigger("CheckMenu");
        shown();
        const QString copy = cat.dirPath() + QStringLiteral("/copy.mdb");
        {
            Database writer;
            writer.open(cat.path(), DatabasePassword());
            Execute(writer, "BEGIN EXCLUSIVE");
            AnswerPath(copy);
            form.Item("BackupMenu")->trigger();
            // Longer than a statement waits for a lock: the copy goes on waiting.
            QTest::qWait(Database::BusyTimeoutMs + 500);
            QVERIFY(AviForm);
            // The import keeps out while the backup runs.
            form.trigger("InFolderMenu");
            QCOMPARE(Prompts::PendingAnswers(), 0);
            AviForm->Button1->click();
            form.waitForWork();
            Execute(writer, "ROLLBACK");
        }
        const QList<Prompts::Shown> told = shown();
        for (const auto& t : told)
            qWarning() << t.caption << t.text;
        QCOMPARE(told.size(), 1); // the file dialog only
        QCOMPARE(QDir(cat.dirPath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("show.mdb")});

        // A damaged page in the middle of the file: the copy holds it too.
        {
            QFile file(cat.path());
            QVERIFY(file.open(QIODevice::ReadWrite));
            file.seek(file.size() / 2);
            file.write(QByteArray(64, '\x5a'));
        }
        AnswerPath(copy);
        form.trigger("BackupMenu");
        form.waitForWork();
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        QCOMPARE(s[1].caption, QStringLiteral("Vorlamo"));
        QVERIFY2(s[1].text.contains(QStringLiteral("备份没有完成")), qPrintable(s[1].text));
        QCOMPARE(QDir(cat.dirPath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("show.mdb")});
    }

    // One box: no problem, or each problem with its item's path, as the tool says it.
    void checkSaysWhatItFound() {
        TestCatalogue cat;
        Fill(cat);
        MainWindow form(cat.path());
        QVERIFY(form.start());
        shown();
        form.trigger("CheckMenu");
        form.waitForWork();
        QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].caption, QStringLiteral("Information"));
        QCOMPARE(s[0].text, QStringLiteral("没有发现问题"));

        cat.add({600,
                 999,
                 QStringLiteral("orphan"),
                 QStringLiteral(".jpg"),
                 Pictures::FlatJpeg(QSize(10, 10), Qt::red),
                 ikPicture,
                 false,
                 {},
                 {}});
        const qint32 orphan = 600;
        form.trigger("CheckMenu");
        form.waitForWork();
        s = shown();
        QCOMPARE(s.size(), 1);
        QCOMPARE(s[0].caption, QStringLiteral("Warning"));
        QVERIFY2(
            s[0].text.contains(
                QStringLiteral("“?/orphan.jpg”（ID %1）：上级目录（ID 999）不存在").arg(orphan)),
            qPrintable(s[0].text));
    }

    // The window and the tool write the same tree, file for file and byte
    // for byte: a locked folder's pictures only while it is open here, as
    // the tool writes them only with its password.
    void exportMatchesTheTool_data() {
        QTest::addColumn<bool>("opened");
        QTest::newRow("locked folder shut") << false;
        QTest::newRow("locked folder open") << true;
    }
    void exportMatchesTheTool() {
        QFETCH(bool, opened);
        TestCatalogue cat;
        const qint32 locked = Fill(cat);
        // Names a terminal or a file system could take for something else, and
        // one the same as another's: both exports must name them alike.
        const qint32 album = cat.addFolder(0, QStringLiteral("odd names"));
        for (const QString& name :
             {QStringLiteral("\x1b[31mred"), QStringLiteral(".."), QStringLiteral(".note"),
              QStringLiteral("😀 not GBK"), QStringLiteral("same"), QStringLiteral("same"),
              QString(120, QChar(0x6D77))})
            cat.addPicture(album, name, Pictures::FlatJpeg(QSize(16, 12), Qt::yellow));
        QTemporaryDir out;
        const QString byTool = out.filePath(QStringLiteral("tool"));
        QProcess tool;
        tool.start(QStringLiteral(CATALOGUE_TOOL),
                   opened
                       ? QStringList{"export", "--unlock", "--password-stdin", cat.path(), byTool}
                       : QStringList{"export", cat.path(), byTool});
        tool.write("k1\n");
        tool.closeWriteChannel();
        QVERIFY(tool.waitForFinished(60000));
        QCOMPARE(tool.exitCode(), 0);

        MainWindow form(cat.path());
        QVERIFY(form.start());
        if (opened) {
            Answers::Passwords({QStringLiteral("k1")}, {"Edit1"});
            form.context().catalogue->shown().openFolder(locked);
            QVERIFY(form.context().catalogue->shown().isOpen(locked));
        }
        shown();
        const QString byWindow = out.filePath(QStringLiteral("window"));
        QVERIFY(QDir().mkdir(byWindow));
        AnswerPath(byWindow);
        form.trigger("ExportTreeMenu");
        form.waitForWork();
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        QVERIFY2(s[1].text.startsWith(QStringLiteral("导出完成：")), qPrintable(s[1].text));

        const QMap<QString, QByteArray> tree = Tree(byWindow);
        QCOMPARE(tree, Tree(byTool));
        QCOMPARE(tree.value(QStringLiteral("album/a%2Fb~500.jpg.txt")), QByteArray("备注"));
        QCOMPARE(tree.contains(QStringLiteral("私密/秘.jpg")), opened);
    }

    // A folder with something in it is never written into.
    void exportRefusesAFolderInUse() {
        TestCatalogue cat;
        Fill(cat);
        MainWindow form(cat.path());
        QVERIFY(form.start());
        shown();
        QTemporaryDir out;
        QFile mine(out.filePath(QStringLiteral("mine.txt")));
        QVERIFY(mine.open(QIODevice::WriteOnly));
        mine.close();
        AnswerPath(out.path());
        form.trigger("ExportTreeMenu");
        const QList<Prompts::Shown> s = shown();
        QCOMPARE(s.size(), 2);
        QVERIFY2(s[1].text.contains(QStringLiteral("不是空的")), qPrintable(s[1].text));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("mine.txt")});
    }
};

QTEST_MAIN(MaintenanceCommandsTest)
#include "test_maintenance_commands.moc"
