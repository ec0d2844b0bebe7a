#include "store/Database.h"

#include "BuildSettings.h"
#include "platform/DurableFile.h"
#include "platform/FileError.h"
#include "platform/RegularFile.h"
#include "store/CatalogueKey.h"
#include "store/CipherSettings.h"
#include "store/DerivedBuildKey.h"
#include "store/FileDiagnosis.h"
#include "store/KeyHeader.h"
#include "store/Rekey.h"
#include "store/Schema.h"
#include "store/SqliteError.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

QByteArray DatabasePassword() {
    return QByteArray(BuildSettings::DatabasePassword);
}

Database::~Database() {
    close();
}

sqlite3* Database::handle() const {
    if (!db_)
        throw StoreError(QStringLiteral("数据库没有打开"));
    return db_;
}

void Database::open(const QString& path, const QByteArray& passphrase, Opener opener) {
    open(path, CatalogueKey::Passphrase(passphrase), opener);
}

QString ResolveCataloguePath(const QString& path) {
    const QFileInfo info(path);
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.absoluteFilePath() : target;
}

void Database::open(const QString& path, const CatalogueKey& key, Opener opener) {
    close();
    // Messages about opening name the file as the caller knows it; everything
    // is done to the file it resolves to.
    const QString given = QFileInfo(path).absoluteFilePath();
    const QString absolute = ResolveCataloguePath(path);
    if (const QString problem = DiagnoseCatalogueFile(given); !problem.isEmpty())
        throw StoreError(problem);
    if (opener == Opener::Program) {
        // Two copies side by side would hand out the same IDs and file pictures
        // under folders the other deleted: the second one is told and stays out.
        if (!lock_.acquire(absolute))
            throw CatalogueInUse(
                QStringLiteral("数据库文件“%1”已经被另一个正在运行的本程序打开。"
                               "同一个图片库一次只能由一个程序使用，请先关闭另一个程序")
                    .arg(given));
        // No other copy is re-keying now: a copy beside the file is what a killed
        // re-keying left, perhaps readable with the build key. It goes first,
        // before any sign-in can end the program.
        RemoveRekeyLeftover(absolute);
    }
    connect(absolute, key, SQLITE_OPEN_READWRITE);
    verify();
    // A catalogue from before thumbnails were kept gets their table once, by
    // the program; tools leave a file as they found it.
    if (opener == Opener::Program)
        AddThumbnailTable(*this);
}

int Database::lengthLimit() const {
    return sqlite3_limit(handle(), SQLITE_LIMIT_LENGTH, -1);
}

void Database::setLengthLimit(int bytes) {
    sqlite3_limit(handle(), SQLITE_LIMIT_LENGTH, bytes);
}

CatalogueKey Database::keyCopy() const {
    if (!key_)
        throw StoreError(QStringLiteral("数据库没有打开"));
    return key_->duplicate();
}

CatalogueKey Database::preparedKey() {
    CatalogueKey key = keyCopy();
    if (key.fromPassword())
        return key; // already raw, with its salt
    QByteArray salt;
    try {
        salt = RegularFile(QFile::encodeName(path_)).read(KeyHeader::Size);
    } catch (const FileError&) {
        return key;
    }
    if (salt.size() != KeyHeader::Size)
        return key;
    if (std::optional<CatalogueKey> derived = DerivedBuildKey(key, salt))
        return std::move(*derived);
    Statement version(*this, "PRAGMA cipher_version");
    const bool sha1 = version.step() && version.text(0).startsWith(QLatin1Char('3'));
    return CatalogueKey::Derived(key, salt, sha1);
}

void Database::reopen(const CatalogueKey& key, CatalogueLock lock) {
    const QString path = path_;
    close();
    lock_ = std::move(lock);
    connect(path, key, SQLITE_OPEN_READWRITE);
    verify();
}

void Database::verify() {
    try {
        VerifySchema(*this);
    } catch (...) {
        close();
        throw;
    }
}

void Database::create(const QString& path, const QByteArray& passphrase) {
    const CatalogueKey key = CatalogueKey::Passphrase(passphrase);
    close();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Made new and owner-only before its first byte (SQLite would make it
    // readable by all, less the umask); SQLite takes the empty file for a new
    // database and gives its journal the same mode.
    const int fd = CreateOwnerOnlyFile(absolute);
    if (fd < 0) {
        if (errno == EEXIST)
            throw StoreError(QStringLiteral("文件“%1”已经存在，不会覆盖它").arg(absolute));
        throw StoreError(
            QStringLiteral("无法建立数据库文件“%1”：%2").arg(absolute, FileErrorReason(errno)));
    }
    ::close(fd);
    connect(absolute, key, SQLITE_OPEN_READWRITE);
    try {
        CreateSchema(*this);
    } catch (...) {
        close();
        throw;
    }
}

namespace {

// A catalogue file's first bytes: the salt of its key; empty when it has none.
QByteArray SaltOf(const QString& path) {
    try {
        return RegularFile(QFile::encodeName(path)).read(KeyHeader::Size);
    } catch (const FileError&) {
        return {};
    }
}

} // namespace

void Database::connect(const QString& path, const CatalogueKey& key, int flags) {
    path_ = path;
    keyedByPassword_ = key.fromPassword();
    key_ = std::make_unique<CatalogueKey>(key.duplicate());
    ++generation_;
    const QByteArray salt = SaltOf(path);
    const std::optional<CatalogueKey> derived = DerivedBuildKey(key, salt);
    try {
        try {
            connectKeyed(flags, derived ? *derived : key);
        } catch (const WrongKey&) {
            // Another file moved in between reading the salt and opening it (a
            // re-keying or a restore): SQLCipher derives from the salt it reads.
            if (!derived || SaltOf(path) == salt)
                throw;
            connectKeyed(flags, key);
        }
    } catch (...) {
        close();
        throw;
    }
}

void Database::connectKeyed(int flags, const CatalogueKey& key) {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    const int rc = sqlite3_open_v2(path_.toUtf8().constData(), &db_, flags, nullptr);
    if (rc != SQLITE_OK)
        throw failure(QStringLiteral("打开"), rc);
    // Before the first statement: a writer elsewhere (a tool, a backup) holding
    // the file for a moment must make the open wait, not fail.
    sqlite3_busy_timeout(db_, BusyTimeoutMs);
    applyCipherSettings(key);
}

void Database::applyCipherSettings(const CatalogueKey& key) {
    if (sqlite3_key(db_, key.data(), key.size()) != SQLITE_OK)
        throw StoreError(QStringLiteral("无法给数据库文件“%1”设置密钥").arg(path_));
    Execute(*this, "PRAGMA cipher_page_size = " + QByteArray::number(CipherSettings::PageSize));
    Execute(*this, "PRAGMA kdf_iter = " + QByteArray::number(CipherSettings::KdfIterations));
    Execute(*this, "PRAGMA cipher_use_hmac = ON");
    // The first read decrypts page 1: a wrong key or a foreign file fails here.
    const int rc =
        sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (rc == SQLITE_NOTADB)
        throw WrongKey(
            QStringLiteral("无法打开数据库文件“%1”：数据库密码不对，或者它不是本程序的图片库")
                .arg(path_));
    if (rc != SQLITE_OK)
        throw failure(QStringLiteral("读取"), rc);
    // A rollback journal with full syncs: a crash or power loss neither damages
    // the file nor loses a write that had returned.
    Execute(*this, "PRAGMA journal_mode = DELETE");
    Execute(*this, "PRAGMA synchronous = FULL");
    // Pages freed by a delete or a replacement are overwritten, so a deleted
    // picture cannot be read back by anyone who later gets the key.
    Execute(*this, "PRAGMA secure_delete = ON");
}

void Database::close() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
    lock_.release();
    keyedByPassword_ = false;
    key_.reset();
}

StoreError Database::failure(const QString& operation, int code) const {
    const QString detail = SqliteErrorText(db_, code, path_);
    switch (code & 0xff) {
    case SQLITE_READONLY:
        return StoreError(
            QStringLiteral("数据库文件“%1”是只读的，无法%2，更改没有保存").arg(path_, operation));
    case SQLITE_CANTOPEN:
        return StoreError(QStringLiteral("无法%2数据库文件“%1”：%3").arg(path_, operation, detail));
    case SQLITE_FULL:
        return StoreError(
            QStringLiteral("磁盘已满，无法%2数据库文件“%1”，更改没有保存").arg(path_, operation));
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return StoreError(
            QStringLiteral("数据库文件“%1”已损坏或不是图片库，无法%2").arg(path_, operation));
    default:
        return StoreError(QStringLiteral("无法%2数据库文件“%1”：%3").arg(path_, operation, detail));
    }
}
