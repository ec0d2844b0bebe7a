// The catalogue file: rows, IDs and counts, stored passwords, and files that
// are not catalogues.
#include "platform/GbkText.h"
#include "platform/SystemError.h"
#include "store/Database.h"
#include "store/DerivedBuildKey.h"
#include "store/ItemRows.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/SqliteError.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"
#include "support/SqlcipherKey.h"
#include "support/TestCatalogue.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The answers of the full scans the store's queries stand in for.
qint32 ScannedNextId(Database& db) {
    Statement all(db, "SELECT ID FROM PData");
    qint64 largest = 0;
    while (all.step())
        largest = std::max(largest, all.integer(0));
    return qint32(largest + 1);
}

int ScannedCount(Database& db, bool pictures) {
    Statement all(db, "SELECT Folder FROM PData");
    int count = 0;
    while (all.step())
        count += (all.integer(0) == 0) == pictures;
    return count;
}

} // namespace

TEST(Store, RowRoundTripKeepsEveryColumn) {
    TestCatalogue cat;
    QByteArray bytes(3 * 1024 * 1024 + 7, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    ItemRow picture{7,
                    3,
                    QStringLiteral("海边 Sunset"),
                    QStringLiteral(".jpg"),
                    bytes,
                    ikPicture,
                    true,
                    QString(),
                    QStringLiteral("第一行\r\n第二行")};
    ItemRow locked{3,
                   0,
                   QStringLiteral("私人"),
                   QString(),
                   QByteArray(),
                   ikLockedFolder,
                   false,
                   MakeStoredPassword(QStringLiteral("秘密")),
                   QStringLiteral("私人")};
    cat.add(picture);
    cat.add(locked);

    for (const ItemRow& expected : {picture, locked}) {
        const std::optional<ItemRow> row = ReadItemRow(cat.db(), expected.id);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->id, expected.id);
        EXPECT_EQ(row->pid, expected.pid);
        EXPECT_EQ(row->fname, expected.fname);
        EXPECT_EQ(row->ext, expected.ext);
        EXPECT_EQ(row->pic, expected.pic);
        EXPECT_EQ(row->pic.isNull(), expected.pic.isNull());
        EXPECT_EQ(row->folder, expected.folder);
        EXPECT_EQ(row->bmark, expected.bmark);
        EXPECT_EQ(row->pass, expected.pass);
        EXPECT_EQ(row->note, expected.note);
    }
    EXPECT_FALSE(ReadItemRow(cat.db(), 99));

    // What was written is in the file: a fresh connection reads it back.
    Database again;
    again.open(cat.path(), DatabasePassword());
    EXPECT_EQ(ReadItemRow(again, 7)->pic, bytes);
}

TEST(Store, NextItemIdAndCounts) {
    TestCatalogue cat;
    EXPECT_EQ(NextItemId(cat.db()), 1);
    EXPECT_EQ(CountItems(cat.db(), CountKind::Pictures), 0);
    EXPECT_EQ(CountItems(cat.db(), CountKind::Folders), 0);

    const qint32 folder = cat.addFolder(0, QStringLiteral("a"));
    cat.addFolder(folder, QStringLiteral("locked"), ikLockedFolder,
                  MakeStoredPassword(QStringLiteral("pw")));
    cat.addPicture(folder, QStringLiteral("p1"));
    const qint32 last = cat.addPicture(folder, QStringLiteral("p2"));
    EXPECT_EQ(CountItems(cat.db(), CountKind::Pictures), 2);
    EXPECT_EQ(CountItems(cat.db(), CountKind::Folders), 2); // the locked one among folders

    // Deleting the largest ID gives it again to the next row.
    Statement(cat.db(), "DELETE FROM PData WHERE ID = ?").bind(1, last).run();
    EXPECT_EQ(NextItemId(cat.db()), last);

    // The same answers as full scans over scattered IDs and kinds.
    for (qint32 id : {40, 1000, 17, 65536, 12}) {
        ItemRow row;
        row.id = id;
        row.folder = TItemKind(id % 3);
        cat.add(row);
        EXPECT_EQ(NextItemId(cat.db()), ScannedNextId(cat.db()));
        EXPECT_EQ(CountItems(cat.db(), CountKind::Pictures), ScannedCount(cat.db(), true));
        EXPECT_EQ(CountItems(cat.db(), CountKind::Folders), ScannedCount(cat.db(), false));
    }
}

TEST(Store, NextItemIdRefusesToPassTheLargestId) {
    TestCatalogue cat;
    ItemRow row;
    row.id = std::numeric_limits<qint32>::max();
    cat.add(row);
    EXPECT_THROW(NextItemId(cat.db()), StoreError);
}

TEST(StoredPassword, Forms) {
    const QString first = MakeStoredPassword(QStringLiteral("Secret密码"));
    const QString second = MakeStoredPassword(QStringLiteral("Secret密码"));
    EXPECT_NE(first, second); // a fresh salt every time
    for (const QString& stored : {first, second}) {
        EXPECT_TRUE(IsDigestForm(stored));
        EXPECT_GT(stored.toUtf8().size(), 20);
        EXPECT_TRUE(PasswordMatches(QStringLiteral("Secret密码"), stored));
        EXPECT_FALSE(PasswordMatches(QStringLiteral("secret密码"), stored));
        EXPECT_FALSE(PasswordMatches(QString(), stored));
        EXPECT_FALSE(PasswordMatches(stored, stored)); // the digest is not the password
    }

    // The program's own work is written into the digest (tests make theirs cheaper).
    {
        const RealKeyCost real;
        const QString stored = MakeStoredPassword(QStringLiteral("pw"));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$v=19$m=65536,t=2,p=1$")))
            << stored.toStdString();
        EXPECT_TRUE(PasswordMatches(QStringLiteral("pw"), stored));
    }

    // No password: stored empty, matched by empty text only.
    EXPECT_EQ(MakeStoredPassword(QString()), QString());
    EXPECT_TRUE(PasswordMatches(QString(), QString()));
    EXPECT_FALSE(PasswordMatches(QStringLiteral("x"), QString()));

    // An older catalogue's plain value: itself, letter case included, and nothing else.
    const struct {
        const char* typed;
        bool matches;
    } plain[] = {{"Abc123", true}, {"abc123", false}, {"Abc1234", false}, {"", false}};
    for (const auto& c : plain)
        EXPECT_EQ(PasswordMatches(QString::fromUtf8(c.typed), QStringLiteral("Abc123")), c.matches)
            << c.typed;
    // A plain password that merely looks like the marker is still a plain one.
    EXPECT_TRUE(PasswordMatches(QStringLiteral("$argon2id$"), QStringLiteral("$argon2id$")));
}

TEST(ProgramPassword, FirstRowOnly) {
    TestCatalogue cat;
    EXPECT_EQ(ReadProgramPassword(cat.db()), QString());
    StoreProgramPassword(cat.db(), QStringLiteral("stored-1"));
    EXPECT_EQ(ReadProgramPassword(cat.db()), QStringLiteral("stored-1"));
    StoreProgramPassword(cat.db(), QString());
    EXPECT_EQ(ReadProgramPassword(cat.db()), QString());
    Statement count(cat.db(), "SELECT count(*) FROM PassW");
    count.step();
    EXPECT_EQ(count.integer(0), 1); // edited in place, never a second row

    Statement(cat.db(), "INSERT INTO PassW (Pass) VALUES ('second')").run();
    EXPECT_EQ(ReadProgramPassword(cat.db()), QString());
}

TEST(Database, CreateRefusesAnExistingFile) {
    TestCatalogue cat;
    const QByteArray before = FileDigest(cat.path());
    Database other;
    EXPECT_THROW(other.create(cat.path(), DatabasePassword()), StoreError);
    EXPECT_EQ(FileDigest(cat.path()), before);
}

// The build key alone is kept derived, in SQLCipher's raw form for the salt;
// another passphrase, a password's key and a password-keyed file's header get
// nothing, and SQLCipher derives for them as before.
TEST(Database, OnlyTheBuildKeyIsKeptDerived) {
    QByteArray salt(KeyHeader::Size, '\0');
    for (char& c : salt)
        c = char(QRandomGenerator::global()->bounded(256));
    salt[0] = 'x'; // never a password-keyed file's header
    const std::optional<CatalogueKey> derived = DerivedBuildKey(CatalogueKey::Build(), salt);
    ASSERT_TRUE(derived);
    QByteArray raw = DeriveSqlcipherKey(DatabasePassword(), salt, true);
    EXPECT_EQ(QByteArray(derived->data(), derived->size()),
              "x'" + raw.toHex() + salt.toHex() + "'");
    const std::optional<CatalogueKey> again = DerivedBuildKey(CatalogueKey::Build(), salt);
    ASSERT_TRUE(again);
    EXPECT_EQ(QByteArray(again->data(), again->size()),
              QByteArray(derived->data(), derived->size()));

    const KeyHeader header = KeyHeader::Fresh();
    const QByteArray headerSalt(reinterpret_cast<const char*>(header.salt.data()), KeyHeader::Size);
    EXPECT_FALSE(DerivedBuildKey(CatalogueKey::Passphrase("another passphrase"), salt));
    EXPECT_FALSE(DerivedBuildKey(CatalogueKey::FromPassword(QStringLiteral("pw"), header), salt));
    EXPECT_FALSE(DerivedBuildKey(CatalogueKey::Build(), headerSalt));
    EXPECT_FALSE(DerivedBuildKey(CatalogueKey::Build(), salt.left(8)));
}

// The build key's derivation is kept for each salt, not for each path: a file
// replaced by another at the same path opens with its own salt's key.
TEST(Database, AReplacedFileOpensWithItsOwnKey) {
    TestCatalogue first;
    const qint32 firstId = first.addFolder(0, QStringLiteral("first"));
    QTemporaryDir dir;
    const QString second = dir.filePath(QStringLiteral("second.mdb"));
    qint32 secondId = 0;
    {
        Database made;
        made.create(second, DatabasePassword());
        secondId = NextItemId(made);
        InsertItemRow(made, ItemRow{secondId, 0, QStringLiteral("second"), QString(), QByteArray(),
                                    ikFolder, false, QString(), QString()});
    }
    const QString path = dir.filePath(QStringLiteral("show.mdb"));
    const auto nameAfterCopying = [&](const QString& from, qint32 id) {
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(from, path));
        Database db;
        db.open(path, DatabasePassword());
        const std::optional<ItemRow> row = ReadItemRow(db, id);
        return row ? row->fname : QString();
    };
    EXPECT_EQ(nameAfterCopying(first.path(), firstId), QStringLiteral("first"));
    EXPECT_EQ(nameAfterCopying(second, secondId), QStringLiteral("second"));
    EXPECT_EQ(nameAfterCopying(first.path(), firstId), QStringLiteral("first"));
}

// Every file that is not a catalogue fails the open with a message naming the
// file and the reason, and is left byte for byte as it was.
TEST(Database, BadFilesFailWithTheirReason) {
    QTemporaryDir dir;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return file.fileName();
    };
    QByteArray jet(4096, '\0');
    jet.replace(0, 19, QByteArray("\x00\x01\x00\x00Standard Jet DB", 19));
    QByteArray random(65536, '\0');
    for (char& c : random)
        c = char(QRandomGenerator::global()->bounded(256));

    const QString plain = dir.filePath(QStringLiteral("plain.mdb"));
    {
        // A plain SQLite file, as any other SQLite program would write it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(plain.toUtf8().constData(), &raw), SQLITE_OK);
        sqlite3_exec(raw, "CREATE TABLE PData (ID INTEGER)", nullptr, nullptr, nullptr);
        sqlite3_close(raw);
    }
    const QString otherKey = dir.filePath(QStringLiteral("other-key.mdb"));
    {
        Database keyed;
        keyed.create(otherKey, "another password");
    }
    const QString noTables = dir.filePath(QStringLiteral("no-tables.mdb"));
    {
        Database keyed;
        keyed.create(noTables, DatabasePassword());
        Execute(keyed, "DROP TABLE PassW");
    }

    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {dir.filePath(QStringLiteral("missing.mdb")), "找不到"},
        {write(QStringLiteral("empty.mdb"), QByteArray()), "空文件"},
        {write(QStringLiteral("random.mdb"), random), "数据库密码不对"},
        {plain, "未加密的 SQLite"},
        {otherKey, "数据库密码不对"},
        {write(QStringLiteral("jet.mdb"), jet), "Access (Jet)"},
        {noTables, "PassW"},
        {dir.path(), "目录"},
    };
    for (const auto& c : cases) {
        const bool existed = QFileInfo::exists(c.path);
        const bool isFile = QFileInfo(c.path).isFile();
        const QByteArray before = isFile ? FileDigest(c.path) : QByteArray();
        Database db;
        try {
            db.open(c.path, DatabasePassword());
            ADD_FAILURE() << "opened " << c.path.toStdString();
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.text().contains(c.path)) << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << e.what();
            EXPECT_FALSE(e.text().contains(QString::fromUtf8(DatabasePassword())));
        }
        EXPECT_FALSE(db.isOpen());
        if (isFile) {
            EXPECT_EQ(FileDigest(c.path), before) << c.path.toStdString();
        } else if (!existed) {
            EXPECT_FALSE(QFileInfo::exists(c.path)); // never created
        }
    }
}

TEST(GbkText, CountsAndCuts) {
    const struct {
        QString text;
        qsizetype bytes;
        qsizetype cutAt;
        QString cut;
    } cases[] = {
        // Characters GBK lacks come first: each counts as the one "?" it would
        // become, and must not change how anything after it is counted.
        {QStringLiteral("x\U0001F600y"), 3, 2, QStringLiteral("x\U0001F600")},
        {QStringLiteral("ö图"), 3, 2, QStringLiteral("ö")},
        {QStringLiteral("한图"), 3, 3, QStringLiteral("한图")},
        {QStringLiteral("\u3400图片"), 5, 4, QStringLiteral("\u3400图")},
        {QString(50, QLatin1Char('a')), 50, 50, QString(50, QLatin1Char('a'))},
        {QString(51, QLatin1Char('a')), 51, 50, QString(50, QLatin1Char('a'))},
        {QString(26, QChar(0x56FE)), 52, 50, QString(25, QChar(0x56FE))},
        // A Chinese character that would straddle the limit is left out whole.
        {QStringLiteral("a") + QString(25, QChar(0x56FE)), 51, 50,
         QStringLiteral("a") + QString(24, QChar(0x56FE))},
        {QStringLiteral("密码ab"), 6, 5, QStringLiteral("密码a")},
        // A password box's limit: ten Chinese characters, not twenty.
        {QString(11, QChar(0x5BC6)), 22, 20, QString(10, QChar(0x5BC6))},
        {QString(), 0, 20, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GbkByteLength(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(CutToGbkBytes(c.text, c.cutAt), c.cut) << c.text.toStdString();
    }
}

// A catalogue that cannot be written opens for reading; the first write says
// why it failed, and the file stays as it was. The immutable attribute stands
// in for read-only permissions, which do not stop root.
TEST(Database, WritesToAReadOnlyCatalogueFailClearly) {
    const struct {
        bool lockDirectory;
        const char* reason;
    } cases[] = {{false, "只读"}, {true, "没有权限"}};
    for (const auto& c : cases) {
        TestCatalogue cat;
        cat.addFolder(0, QStringLiteral("kept"));
        const QString locked = c.lockDirectory ? cat.dirPath() : cat.path();
        cat.db().close();
        if (QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), locked}) != 0)
            GTEST_SKIP() << "chattr +i is not available here";
        const QByteArray before = FileDigest(cat.path());
        try {
            Database db;
            db.open(cat.path(), DatabasePassword());
            EXPECT_EQ(ReadItemRow(db, 1)->fname, QStringLiteral("kept"));
            ItemRow row;
            row.id = NextItemId(db);
            InsertItemRow(db, row);
            ADD_FAILURE() << "wrote to " << locked.toStdString();
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.text().contains(cat.path())) << e.what();
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.reason))) << e.what();
        }
        QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), locked});
        EXPECT_EQ(FileDigest(cat.path()), before);
    }
}

// A system error in the program's words, the system's own text after them.
TEST(SystemError, CommonCausesInWords) {
    const struct {
        int error;
        const char* words;
    } cases[] = {{EACCES, "没有权限"},
                 {ENOENT, "文件或目录不存在"},
                 {ENOSPC, "磁盘已满"},
                 {EROFS, "文件系统是只读的"},
                 {EISDIR, "它是一个目录，不是文件"}};
    for (const auto& c : cases) {
        const QString system = QString::fromLocal8Bit(std::strerror(c.error));
        EXPECT_EQ(SystemErrorText(c.error),
                  QStringLiteral("%1（%2）").arg(QString::fromUtf8(c.words), system))
            << c.error;
    }
    // No words of ours: the system's text alone.
    EXPECT_EQ(SystemErrorText(EPROTO), QString::fromLocal8Bit(std::strerror(EPROTO)));
}

// The real failures of files, as the file classes report them.
TEST(SystemError, FileFailures) {
    QTemporaryDir dir;
    QFile missing(dir.filePath(QStringLiteral("missing.jpg")));
    EXPECT_FALSE(missing.open(QIODevice::ReadOnly));
    EXPECT_TRUE(FileErrorText(missing).startsWith(QStringLiteral("文件或目录不存在（")))
        << FileErrorText(missing).toStdString();

    QFile directory(dir.path());
    EXPECT_FALSE(directory.open(QIODevice::WriteOnly));
    EXPECT_TRUE(FileErrorText(directory).startsWith(QStringLiteral("它是一个目录")))
        << FileErrorText(directory).toStdString();

    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        GTEST_SKIP() << "no /dev/full";
    EXPECT_EQ(full.write("x"), -1);
    EXPECT_TRUE(FileErrorText(full).startsWith(QStringLiteral("磁盘已满（")))
        << FileErrorText(full).toStdString();
}

// SQLite's failures with the cause in words, SQLite's and the system's text after them.
TEST(SqliteError, OpenFailures) {
    QTemporaryDir dir;
    const struct {
        QString path;
        const char* words;
    } cases[] = {{dir.filePath(QStringLiteral("gone/show.mdb")), "文件或目录不存在（"},
                 {dir.path(), "它是一个目录"}};
    for (const auto& c : cases) {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(QFile::encodeName(c.path).constData(), &db,
                                       SQLITE_OPEN_READWRITE, nullptr);
        const QString text = SqliteErrorText(db, rc);
        sqlite3_close_v2(db);
        EXPECT_EQ(rc & 0xff, SQLITE_CANTOPEN) << c.path.toStdString();
        EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.words))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("unable to open database file")))
            << text.toStdString();
    }
    EXPECT_EQ(SqliteErrorText(nullptr, SQLITE_FULL),
              QStringLiteral("磁盘已满（%1）").arg(QString::fromUtf8(sqlite3_errstr(SQLITE_FULL))));
}
