// Opening the catalogue with the right key, the sign-in's password check and
// the password's changes, without a window.
#include "store/CatalogueUnlock.h"
#include "store/ItemRows.h"
#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/StoredPassword.h"
#include "support/TestCatalogue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QFile>

namespace {

QByteArray FileDigest(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// A catalogue with a picture large enough that re-keying reports progress.
struct Desk {
    TestCatalogue cat;
    QByteArray picture = QByteArray(600 * 1024, '\x33');
    qint32 pictureId = 0;

    Desk() {
        pictureId = cat.addPicture(0, QStringLiteral("图"), picture);
        cat.db().close();
    }
    // The program's start-up: the open, and the sign-in with password when one is asked.
    struct Start {
        Database db;
        CatalogueUnlock unlock{db};
    };
    void expectPicture(Database& db) const {
        ASSERT_TRUE(db.isOpen());
        EXPECT_EQ(ReadItemRow(db, pictureId)->pic, picture);
    }
};

} // namespace

// Setting a password keys the file from it; the sign-in then needs exactly
// that password, and removing it brings the build key back.
TEST(CatalogueUnlock, PasswordKeysTheFileAndBack) {
    Desk desk;
    {
        Desk::Start s;
        s.unlock.open(desk.cat.path());
        EXPECT_FALSE(s.unlock.keyedFile());
        EXPECT_FALSE(s.unlock.passwordRequired());
        desk.expectPicture(s.db);
        EXPECT_EQ(s.unlock.changePassword(QStringLiteral("x"), QStringLiteral("秘密")),
                  CatalogueUnlock::Change::WrongPassword);
        qint64 lastWritten = -1;
        EXPECT_EQ(s.unlock.changePassword(QString(), QStringLiteral("秘密"),
                                          [&](qint64 written, qint64) { lastWritten = written; }),
                  CatalogueUnlock::Change::Changed);
        EXPECT_GT(lastWritten, 0);
        EXPECT_TRUE(s.db.keyedByPassword());
        desk.expectPicture(s.db);
    }
    EXPECT_TRUE(KeyHeader::Read(desk.cat.path()));
    for (const QString& wrong : {QString(), QStringLiteral("秘"), QStringLiteral("秘密 ")}) {
        Desk::Start s;
        s.unlock.open(desk.cat.path());
        EXPECT_TRUE(s.unlock.keyedFile());
        EXPECT_FALSE(s.db.isOpen());
        EXPECT_TRUE(s.unlock.passwordRequired());
        EXPECT_FALSE(s.unlock.unlock(wrong)) << qPrintable(wrong);
        EXPECT_FALSE(s.db.isOpen());
    }
    {
        Desk::Start s;
        s.unlock.open(desk.cat.path());
        ASSERT_TRUE(s.unlock.unlock(QStringLiteral("秘密")));
        desk.expectPicture(s.db);
        EXPECT_TRUE(IsDigestForm(ReadProgramPassword(s.db)));
        EXPECT_EQ(s.unlock.changePassword(QStringLiteral("秘密"), QString()),
                  CatalogueUnlock::Change::Changed);
    }
    {
        Desk::Start s;
        s.unlock.open(desk.cat.path());
        EXPECT_FALSE(s.unlock.keyedFile());
        EXPECT_FALSE(s.unlock.passwordRequired());
        desk.expectPicture(s.db);
    }
}

// A password kept only in PassW (an older catalogue) is checked against the
// stored value; the file stays under the build key.
TEST(CatalogueUnlock, StoredPasswordOnABuildKeyedFile) {
    Desk desk;
    {
        Database db;
        db.open(desk.cat.path(), DatabasePassword());
        StoreProgramPassword(db, QStringLiteral("plain"));
    }
    Desk::Start s;
    s.unlock.open(desk.cat.path());
    EXPECT_FALSE(s.unlock.keyedFile());
    EXPECT_TRUE(s.unlock.passwordRequired());
    EXPECT_FALSE(s.unlock.unlock(QStringLiteral("plai")));
    EXPECT_TRUE(s.unlock.unlock(QStringLiteral("plain")));
    // Removing it changes the stored value only.
    const QByteArray before = FileDigest(desk.cat.path());
    EXPECT_EQ(s.unlock.changePassword(QStringLiteral("plain"), QString()),
              CatalogueUnlock::Change::Changed);
    EXPECT_FALSE(s.unlock.passwordRequired());
    EXPECT_FALSE(KeyHeader::Read(desk.cat.path()));
    EXPECT_NE(FileDigest(desk.cat.path()), before);
}

// Cancel set before the copy is written, or before it replaces the file: the
// old file stays byte for byte, nothing is left beside it, and it goes on
// working under the old key and password.
TEST(CatalogueUnlock, CancelledChangeLeavesTheOldFile) {
    for (const bool early : {true, false}) {
        SCOPED_TRACE(early ? "at the start" : "at the copy's end");
        Desk desk;
        Desk::Start s;
        s.unlock.open(desk.cat.path());
        const QByteArray before = FileDigest(desk.cat.path());
        std::atomic_bool cancel = false;
        const auto progress = [&](qint64 written, qint64 total) {
            // The first report comes as re-keying starts, before the copy.
            if (early || written == total)
                cancel = true;
        };
        EXPECT_EQ(s.unlock.changePassword(QString(), QStringLiteral("新密码"), progress, &cancel),
                  CatalogueUnlock::Change::Cancelled);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(FileDigest(desk.cat.path()), before);
        EXPECT_FALSE(QFile::exists(RekeyCopyPath(desk.cat.path())));
        EXPECT_FALSE(s.db.keyedByPassword());
        desk.expectPicture(s.db);
        EXPECT_TRUE(ReadProgramPassword(s.db).isEmpty());
        s.db.close();
        Desk::Start again;
        again.unlock.open(desk.cat.path());
        EXPECT_FALSE(again.unlock.passwordRequired());
        desk.expectPicture(again.db);
    }
}
