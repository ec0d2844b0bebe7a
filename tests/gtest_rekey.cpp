// The catalogue file keyed from the program password: re-keying it there and
// back, and what is left when re-keying fails half-way.
#include "store/CatalogueKey.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/Statement.h"
#include "store/StoreError.h"
#include "support/TestCatalogue.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Ten Chinese characters: the 20 GBK bytes the password boxes take at most.
const QString ChinesePassword = QString(10, QChar(0x5BC6));

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// "opens", "wrong key", or the error's text.
std::string OpenOutcome(const QString& path, const QString& password) {
    // Without the header no password can make the file's key.
    if (!password.isEmpty() && !KeyHeader::Read(path))
        return "wrong key";
    try {
        Database db;
        db.open(path, KeyFor(path, password));
        return "opens";
    } catch (const WrongKey&) {
        return "wrong key";
    } catch (const StoreError& e) {
        return e.what();
    }
}

// A catalogue with pictures spread over several pages, and a program password.
struct Keyed {
    TestCatalogue cat;
    std::vector<ItemRow> rows;

    Keyed() {
        const qint32 folder = cat.addFolder(0, QStringLiteral("文件夹"));
        for (int i = 0; i < 6; ++i) {
            QByteArray bytes(40000 + i * 7000, Qt::Uninitialized);
            for (qsizetype b = 0; b < bytes.size(); ++b)
                bytes[b] = char((b * 31 + i * 17) ^ (b >> 7));
            cat.addPicture(folder, QStringLiteral("图%1").arg(i), bytes);
        }
        StoreProgramPassword(cat.db(), QStringLiteral("stored before"));
        rows = All(cat.db());
    }

    static std::vector<ItemRow> All(Database& db) {
        std::vector<ItemRow> all;
        for (qint32 id = 1; id < NextItemId(db); ++id)
            if (std::optional<ItemRow> row = ReadItemRow(db, id))
                all.push_back(*row);
        return all;
    }

    // Every row, byte for byte, and the stored password, through a fresh open.
    void expectContent(const QString& password, const QString& stored) {
        Database db;
        db.open(cat.path(), KeyFor(cat.path(), password));
        const std::vector<ItemRow> now = All(db);
        ASSERT_EQ(now.size(), rows.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(now[i].fname, rows[i].fname);
            EXPECT_EQ(now[i].pic, rows[i].pic);
        }
        EXPECT_EQ(ReadProgramPassword(db), stored);
        // The schema came along whole: indexes and the format's version.
        Statement schema(db, "SELECT group_concat(name) FROM (SELECT name FROM sqlite_master "
                             "WHERE type = 'index' ORDER BY name)");
        ASSERT_TRUE(schema.step());
        EXPECT_EQ(schema.text(0),
                  QStringLiteral("PData_BMark,PData_Folder,PData_Folders,PData_PID"));
        Statement version(db, "PRAGMA user_version");
        ASSERT_TRUE(version.step());
        EXPECT_EQ(version.integer(0), 1);
    }

    void rekey(const QString& password, const QString& stored = {}) {
        const CatalogueKey key = password.isEmpty()
                                     ? CatalogueKey::Build()
                                     : CatalogueKey::FromPassword(password, KeyHeader::Fresh());
        RekeyHooks hooks;
        hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
        RekeyCatalogue(cat.db(), key, hooks);
    }
};

} // namespace

// Set, change (to a password of GBK text), change again, remove: after each
// step the file opens with the new password's key and with no other, holds
// every row unchanged and the password written with it, and nothing is left
// beside it.
TEST(Rekey, TheFileFollowsThePassword) {
    Keyed k;
    const QStringList steps = {QStringLiteral("alpha"), ChinesePassword, QStringLiteral("alpha"),
                               QString()};
    QString previous;
    for (const QString& password : steps) {
        SCOPED_TRACE(password.toStdString());
        const QString stored = QStringLiteral("stored with ") + password;
        k.rekey(password, stored);
        EXPECT_EQ(k.cat.db().keyedByPassword(), !password.isEmpty());
        EXPECT_EQ(KeyHeader::Read(k.cat.path()).has_value(), !password.isEmpty());
        EXPECT_EQ(OpenOutcome(k.cat.path(), password), "opens");
        EXPECT_EQ(OpenOutcome(k.cat.path(), previous), "wrong key");
        if (!password.isEmpty()) {
            EXPECT_EQ(OpenOutcome(k.cat.path(), QString()), "wrong key");
        }
        k.expectContent(password, stored);
        // The connection went over to the new file and goes on writing there.
        EXPECT_EQ(ReadProgramPassword(k.cat.db()), stored);
        EXPECT_FALSE(QFile::exists(RekeyCopyPath(k.cat.path())));
        previous = password;
    }
}

// The same password twice gives two different files: the salt is new each time.
TEST(Rekey, EachKeyingDrawsAFreshSalt) {
    Keyed k;
    k.rekey(QStringLiteral("same"));
    const std::optional<KeyHeader> first = KeyHeader::Read(k.cat.path());
    k.rekey(QStringLiteral("same"));
    const std::optional<KeyHeader> second = KeyHeader::Read(k.cat.path());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->salt, second->salt);
    EXPECT_EQ(OpenOutcome(k.cat.path(), QStringLiteral("same")), "opens");
}

// Headers that are not the form of a password-keyed file are not taken for
// one, and neither are headers asking for less work than the program writes
// (2 passes, 64 MiB) or more than it allows (16 passes, 1 GiB).
TEST(Rekey, HeaderFormIsChecked) {
    const RealKeyCost real;
    KeyHeader fresh = KeyHeader::Fresh();
    const QByteArray good(reinterpret_cast<const char*>(fresh.salt.data()), KeyHeader::Size);
    EXPECT_TRUE(KeyHeader::Parse(good).has_value());
    EXPECT_EQ(KeyHeader::Parse(good)->memLimit(), quint64(64) * 1024 * 1024);
    const struct {
        const char* name;
        int at;
        char value;
        bool taken;
    } cases[] = {{"magic", 0, 'X', false},
                 {"no passes", 3, 0, false},
                 {"one pass", 3, 1, false},
                 {"two passes", 3, 2, true},
                 {"sixteen passes", 3, 16, true},
                 {"seventeen passes", 3, 17, false},
                 {"endless passes", 3, 100, false},
                 {"tiny memory", 4, 5, false},
                 {"8 KiB", 4, 13, false},
                 {"32 MiB", 4, 25, false},
                 {"1 GiB", 4, 30, true},
                 {"gigabytes of memory", 4, 40, false}};
    for (const auto& c : cases) {
        QByteArray head = good;
        head[c.at] = c.value;
        EXPECT_EQ(KeyHeader::Parse(head).has_value(), c.taken) << c.name;
    }
    EXPECT_FALSE(KeyHeader::Parse(good.left(KeyHeader::Size - 1)).has_value());
}

// A re-keying that fails half-way leaves the old file as it was, opening with
// the old key and holding the old password, the connection on it still
// working, no copy beside it, and an error that says the password stayed.
TEST(Rekey, FailureHalfWayLeavesTheOldFile) {
    enum class Fault { Finish, DiskFull, ReadOnlyDirectory };
    const struct {
        const char* name;
        Fault fault;
    } cases[] = {{"fails while finishing", Fault::Finish},
                 {"disk full half-way", Fault::DiskFull},
                 {"read-only directory", Fault::ReadOnlyDirectory}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keyed k;
        k.rekey(QStringLiteral("old"), QStringLiteral("old stored"));
        const QByteArray before = FileDigest(k.cat.path());
        const qint64 size = QFile(k.cat.path()).size();

        RekeyHooks hooks;
        hooks.finish = [](Database& copy) {
            StoreProgramPassword(copy, QStringLiteral("new stored"));
            throw StoreError(QStringLiteral("密码没有修改 (finish)"));
        };
        rlimit oldLimit{};
        if (c.fault == Fault::DiskFull) {
            // A file may grow to half the catalogue and no further: the copy
            // fails in the middle, as on a full disk.
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &oldLimit);
            rlimit half = oldLimit;
            half.rlim_cur = rlim_t(size / 2);
            setrlimit(RLIMIT_FSIZE, &half);
            hooks.finish = nullptr;
        }
        if (c.fault == Fault::ReadOnlyDirectory) {
            // The immutable attribute stands in for read-only permissions, which do not stop root.
            if (QProcess::execute(QStringLiteral("chattr"),
                                  {QStringLiteral("+i"), k.cat.dirPath()}) != 0) {
                GTEST_LOG_(INFO) << "chattr +i is not available here";
                continue;
            }
            hooks.finish = nullptr;
        }
        try {
            const CatalogueKey key =
                CatalogueKey::FromPassword(QStringLiteral("new"), KeyHeader::Fresh());
            RekeyCatalogue(k.cat.db(), key, hooks);
            ADD_FAILURE() << "re-keyed";
        } catch (const StoreError& e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("密码没有修改"))) << e.what();
        }
        if (c.fault == Fault::DiskFull)
            setrlimit(RLIMIT_FSIZE, &oldLimit);
        if (c.fault == Fault::ReadOnlyDirectory)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), k.cat.dirPath()});

        EXPECT_EQ(FileDigest(k.cat.path()), before);
        EXPECT_FALSE(QFile::exists(RekeyCopyPath(k.cat.path())));
        EXPECT_EQ(OpenOutcome(k.cat.path(), QStringLiteral("new")), "wrong key");
        k.expectContent(QStringLiteral("old"), QStringLiteral("old stored"));
        // The program's connection is still on the old file and still writes.
        EXPECT_TRUE(k.cat.db().keyedByPassword());
        StoreProgramPassword(k.cat.db(), QStringLiteral("written after"));
        EXPECT_EQ(ReadProgramPassword(k.cat.db()), QStringLiteral("written after"));
    }
}

// Too little room for the copy is refused before anything is written, saying
// how much is needed and where.
TEST(Rekey, TooLittleFreeSpaceIsRefusedClearly) {
    TestCatalogue cat;
    const qint64 available = QStorageInfo(cat.dirPath()).bytesAvailable();
    try {
        CheckFreeSpace(cat.dirPath(), available + (qint64(1) << 30));
        FAIL() << "no refusal";
    } catch (const StoreError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("磁盘空间不足"))) << e.what();
        EXPECT_TRUE(e.text().contains(cat.dirPath())) << e.what();
    }
    EXPECT_NO_THROW(CheckFreeSpace(cat.dirPath(), 1));
}

// A leftover copy of a re-keying that was killed is no obstacle to the next one.
TEST(Rekey, LeftoverCopyIsReplaced) {
    Keyed k;
    QFile leftover(RekeyCopyPath(k.cat.path()));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.write(QByteArray(50000, 'z'));
    leftover.close();
    k.rekey(QStringLiteral("pw"), QStringLiteral("stored"));
    k.expectContent(QStringLiteral("pw"), QStringLiteral("stored"));
}

// What a killed re-keying leaves beside the catalogue (here a whole copy
// under the build key, as when the password was being removed, and its
// journal) goes as soon as the program holds the catalogue, before the key is
// known; tools opening beside the program leave it alone.
TEST(Rekey, LeftoverGoesWhenTheProgramOpens) {
    for (const Database::Opener opener : {Database::Opener::Other, Database::Opener::Program}) {
        const bool program = opener == Database::Opener::Program;
        SCOPED_TRACE(program ? "program" : "tool");
        Keyed k;
        k.rekey(QStringLiteral("pw"), QStringLiteral("stored"));
        k.cat.db().close();
        const QString copy = RekeyCopyPath(k.cat.path());
        {
            Database leftover;
            leftover.create(copy, DatabasePassword());
        }
        QFile journal(copy + QStringLiteral("-journal"));
        ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
        journal.close();
        Database db;
        EXPECT_THROW(db.open(k.cat.path(), CatalogueKey::Build(), opener), WrongKey);
        EXPECT_EQ(QFile::exists(copy), !program);
        EXPECT_EQ(journal.exists(), !program);
        k.expectContent(QStringLiteral("pw"), QStringLiteral("stored"));
    }
}

// A catalogue reached through a symbolic link is re-keyed where it lies: the
// link stays a link to it, nothing is written beside the link, and the file
// behind it opens with the new key only.
TEST(Rekey, LinkedCatalogueIsRekeyedAtItsTarget) {
    Keyed k;
    k.cat.db().close();
    QTemporaryDir elsewhere;
    const QString link = elsewhere.filePath(QStringLiteral("show.mdb"));
    ASSERT_TRUE(QFile::link(k.cat.path(), link));
    const QString target = QFileInfo(k.cat.path()).canonicalFilePath();

    Database db;
    db.open(link, CatalogueKey::Build(), Database::Opener::Program);
    EXPECT_EQ(db.path().toStdString(), target.toStdString());
    RekeyHooks hooks;
    hooks.finish = [](Database& copy) { StoreProgramPassword(copy, QStringLiteral("linked")); };
    RekeyCatalogue(db, CatalogueKey::FromPassword(QStringLiteral("pw"), KeyHeader::Fresh()), hooks);
    EXPECT_EQ(ReadProgramPassword(db), QStringLiteral("linked"));
    db.close();

    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).canonicalFilePath().toStdString(), target.toStdString());
    const QStringList beside =
        QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    EXPECT_EQ(beside.join(QLatin1Char(' ')).toStdString(), "show.mdb");
    EXPECT_FALSE(QFile::exists(RekeyCopyPath(target)));
    EXPECT_EQ(OpenOutcome(link, QStringLiteral("pw")), "opens");
    EXPECT_EQ(OpenOutcome(target, QString()), "wrong key");
    k.expectContent(QStringLiteral("pw"), QStringLiteral("linked"));
}

// The re-keyed file keeps the catalogue's mode, owner and group, and the copy
// has them from before its first byte: at no moment can more people read it
// than could read the catalogue (the owner may write it while it is made).
TEST(Rekey, CopyKeepsModeOwnerAndGroup) {
    const struct {
        const char* name;
        mode_t mode;
        bool otherOwner;
    } cases[] = {{"owner only", 0600, false},
                 {"group reads, another owner", 0640, true},
                 {"read-only file", 0444, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.otherOwner && geteuid() != 0) {
            GTEST_LOG_(INFO) << "only root can give the catalogue to another owner";
            continue;
        }
        Keyed k;
        const QByteArray path = QFile::encodeName(k.cat.path());
        ASSERT_EQ(chmod(path.constData(), c.mode), 0);
        if (c.otherOwner) {
            ASSERT_EQ(chown(path.constData(), 65534, 65534), 0);
        }
        struct stat original {};
        ASSERT_EQ(stat(path.constData(), &original), 0);

        std::vector<struct stat> seen;
        const auto look = [&] {
            struct stat copy {};
            if (stat(QFile::encodeName(RekeyCopyPath(k.cat.path())).constData(), &copy) == 0)
                seen.push_back(copy);
        };
        RekeyHooks hooks;
        hooks.progress = [&](qint64, qint64) { look(); };
        hooks.finish = [&](Database& copy) {
            look();
            StoreProgramPassword(copy, QStringLiteral("kept"));
        };
        RekeyCatalogue(k.cat.db(), CatalogueKey::Build(), hooks);

        ASSERT_FALSE(seen.empty());
        for (const struct stat& copy : seen) {
            EXPECT_EQ(copy.st_mode & 07777 & ~(c.mode | S_IWUSR), 0u) << std::oct << copy.st_mode;
            EXPECT_EQ(copy.st_uid, original.st_uid);
            EXPECT_EQ(copy.st_gid, original.st_gid);
        }
        struct stat after {};
        ASSERT_EQ(stat(path.constData(), &after), 0);
        EXPECT_NE(after.st_ino, original.st_ino); // really the new file
        EXPECT_EQ(after.st_mode & 07777, c.mode) << std::oct << after.st_mode;
        EXPECT_EQ(after.st_uid, original.st_uid);
        EXPECT_EQ(after.st_gid, original.st_gid);
        k.expectContent(QString(), QStringLiteral("kept"));
    }
}
