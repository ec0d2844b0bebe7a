// Rules the store keeps for every caller: values SQLite refuses are errors,
// pictures have one size limit, a transaction's end never throws, and a
// deleted picture's bytes do not stay in the file (read with OpenSSL, as
// anyone who has the key could read them).
#include "store/CipherSettings.h"
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/PictureBytes.h"
#include "store/PictureRows.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/SqlcipherKey.h"
#include "support/TestCatalogue.h"

#include <cstring>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <type_traits>

namespace {

// Rows of up to this many bytes; LargestPictureBytes keeps 64 KiB of them for
// the other columns.
constexpr int LowLimit = 64 * 1024 + 5000;

QByteArray FileBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Bytes found nowhere by chance: a random block, repeated.
QByteArray Distinctive(qsizetype size) {
    QByteArray block(64, '\0');
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()), 16);
    QByteArray bytes;
    while (bytes.size() < size)
        bytes += block;
    return bytes;
}

ItemRow PictureRow(qint32 id, const QByteArray& bytes) {
    ItemRow row;
    row.id = id;
    row.fname = QStringLiteral("p%1").arg(id);
    row.ext = QStringLiteral(".jpg");
    row.pic = bytes;
    return row;
}

} // namespace

TEST(StoreRules, BindsRefusedBySqliteAreErrors) {
    TestCatalogue cat;
    const qint32 id = cat.addPicture(0, QStringLiteral("p"), "old bytes");
    sqlite3_limit(cat.db().handle(), SQLITE_LIMIT_LENGTH, 1000);
    {
        Statement update(cat.db(), "UPDATE PData SET Pic = ? WHERE ID = ?");
        EXPECT_THROW(update.bind(1, QByteArray(1001, 'x')), StoreError);
    }
    {
        Statement update(cat.db(), "UPDATE PData SET Note = ? WHERE ID = ?");
        EXPECT_THROW(update.bind(1, QString(1001, QLatin1Char('n'))), StoreError);
    }
    EXPECT_EQ(ReadItemRow(cat.db(), id)->pic, QByteArray("old bytes"));
}

// Above the limit by one byte, through each writer: refused with the limit
// (and the file where there is one) in the text, the old row unchanged.
TEST(StoreRules, OnePictureLimitForEveryWriter) {
    TestCatalogue cat;
    const QByteArray old = Distinctive(3000);
    const qint32 id = cat.addPicture(0, QStringLiteral("p"), old);
    sqlite3_limit(cat.db().handle(), SQLITE_LIMIT_LENGTH, LowLimit);
    const qint64 largest = LargestPictureBytes(cat.db());
    ASSERT_EQ(largest, 5000);
    const QByteArray fits(largest, 'f');
    const QByteArray over(largest + 1, 'o');
    const QString limit = QString::number(largest);

    try {
        StorePictureBytes(cat.db(), id, over, QStringLiteral(".bmp"),
                          QStringLiteral("/in/big.jpg"));
        ADD_FAILURE() << "a replacement above the limit was stored";
    } catch (const PictureTooLarge& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("“/in/big.jpg”"))) << e.what();
        EXPECT_TRUE(e.text().contains(limit)) << e.what();
    }
    try {
        StorePictureBytes(cat.db(), id, over, QStringLiteral(".jpg"));
        ADD_FAILURE() << "a pasted picture above the limit was stored";
    } catch (const PictureTooLarge& e) {
        EXPECT_TRUE(e.text().contains(limit)) << e.what();
    }
    EXPECT_THROW(InsertItemRow(cat.db(), PictureRow(id + 1, over)), PictureTooLarge);
    const std::optional<ItemRow> row = ReadItemRow(cat.db(), id);
    EXPECT_EQ(row->pic, old);
    EXPECT_EQ(row->ext, QStringLiteral(".jpg"));
    EXPECT_FALSE(ReadItemRow(cat.db(), id + 1));

    // At the limit itself both writers store.
    EXPECT_TRUE(StorePictureBytes(cat.db(), id, fits, QStringLiteral(".jpg")));
    InsertItemRow(cat.db(), PictureRow(id + 1, fits));
    EXPECT_EQ(ReadItemRow(cat.db(), id)->pic, fits);
    EXPECT_EQ(ReadItemRow(cat.db(), id + 1)->pic, fits);
}

static_assert(std::is_nothrow_destructible_v<Transaction>);

// A transaction left by an exception when the connection has closed, or
// when its rollback fails, ends without throwing (a throw from a destructor
// during unwinding ends the program).
TEST(StoreRules, TransactionEndNeverThrows) {
    TestCatalogue cat;
    const QString path = cat.path();
    {
        Transaction open(cat.db());
        InsertItemRow(cat.db(), PictureRow(1, "a"));
        cat.db().close();
    }
    cat.db().open(path, DatabasePassword());
    EXPECT_FALSE(ReadItemRow(cat.db(), 1)) << "the close rolls the row back";

    // A connection that refuses the rollback.
    const auto refuseRollback = [](void*, int action, const char* what, const char*, const char*,
                                   const char*) {
        return action == SQLITE_TRANSACTION && what && std::strcmp(what, "ROLLBACK") == 0
                   ? SQLITE_DENY
                   : SQLITE_OK;
    };
    EXPECT_NO_THROW({
        try {
            Transaction refused(cat.db());
            InsertItemRow(cat.db(), PictureRow(2, "b"));
            sqlite3_set_authorizer(cat.db().handle(), refuseRollback, nullptr);
            throw StoreError(QStringLiteral("half-way"));
        } catch (const StoreError&) {
        }
    });
    sqlite3_set_authorizer(cat.db().handle(), nullptr, nullptr);
    EXPECT_FALSE(sqlite3_get_autocommit(cat.db().handle())) << "the refused rollback left it open";
    Execute(cat.db(), "ROLLBACK");
    EXPECT_FALSE(ReadItemRow(cat.db(), 2));
}

// The pages of a catalogue keyed with passphrase, decrypted as SQLCipher
// writes them (its salt in the first bytes, each page AES-256-CBC with its IV
// in the page's reserved end): what anyone holding the key can read.
QByteArray DecryptedPages(const QString& path, const QByteArray& passphrase) {
    const QByteArray file = FileBytes(path);
    constexpr int Salt = 16;
    constexpr int Reserve = 48; // IV and HMAC-SHA1, a whole number of AES blocks
    const QByteArray derived = DeriveSqlcipherKey(passphrase, file.left(Salt), true);
    const auto* key = reinterpret_cast<const unsigned char*>(derived.constData());
    QByteArray plain;
    for (qsizetype page = 0; page + CipherSettings::PageSize <= file.size();
         page += CipherSettings::PageSize) {
        const int skip = page == 0 ? Salt : 0;
        const auto* in = reinterpret_cast<const unsigned char*>(file.constData() + page);
        const int length = CipherSettings::PageSize - Reserve - skip;
        QByteArray out(length + 32, '\0');
        auto* out_ = reinterpret_cast<unsigned char*>(out.data());
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        int written = 0;
        int last = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key,
                           in + CipherSettings::PageSize - Reserve);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_DecryptUpdate(ctx, out_, &written, in + skip, length);
        EVP_DecryptFinal_ex(ctx, out_ + written, &last);
        EVP_CIPHER_CTX_free(ctx);
        plain += out.left(written + last);
    }
    return plain;
}

// Deleting a picture or replacing it frees its pages, which are overwritten:
// its bytes are gone from the decrypted file. A connection with the
// overwriting turned off shows that they would stay there.
TEST(StoreRules, FreedPicturePagesAreOverwritten) {
    enum class Way { Delete, Replace };
    for (const Way way : {Way::Delete, Way::Replace}) {
        for (const bool overwrite : {true, false}) {
            SCOPED_TRACE(testing::Message() << (way == Way::Delete ? "delete" : "replace")
                                            << (overwrite ? ", overwritten" : ", not overwritten"));
            TestCatalogue cat;
            Database& db = cat.db();
            {
                Statement pragma(db, "PRAGMA secure_delete");
                ASSERT_TRUE(pragma.step());
                EXPECT_EQ(pragma.integer(0), 1);
            }
            if (!overwrite)
                Execute(db, "PRAGMA secure_delete = OFF");
            const QByteArray secret = Distinctive(300 * 1024);
            InsertItemRow(db, PictureRow(1, secret));
            InsertItemRow(db, PictureRow(2, "kept"));
            const QByteArray probe = secret.left(64);
            ASSERT_TRUE(DecryptedPages(cat.path(), DatabasePassword()).contains(probe));
            ASSERT_FALSE(FileBytes(cat.path()).contains(probe)) << "the file is not encrypted";
            if (way == Way::Delete)
                DeleteItemRow(db, 1);
            else
                StorePictureBytes(db, 1, "new", QStringLiteral(".jpg"));
            db.close();
            EXPECT_EQ(DecryptedPages(cat.path(), DatabasePassword()).contains(probe), !overwrite);
        }
    }
}
