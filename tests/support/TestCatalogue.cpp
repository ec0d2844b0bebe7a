#include "support/TestCatalogue.h"

#include "platform/RegularFile.h"
#include "store/KeyCost.h"
#include "store/KeyHeader.h"
#include "store/KeyShortcut.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"

#include <QFile>

namespace {

// Test programs make hundreds of password digests and key headers; the few
// tests of the real work say so with RealKeyCost.
[[maybe_unused]] const bool LowCost = (LowerKeyCostForTests(true), true);

QByteArray Salt(const QString& path) {
    try {
        RegularFile file(QFile::encodeName(path));
        return file.read(KeyHeader::Size);
    } catch (const FileError&) {
        return {};
    }
}

// The build passphrase's key for salt, derived as SQLCipher derives it.
CatalogueKey DeriveBuildKey(Database& db, const QByteArray& salt) {
    Statement version(db, "PRAGMA cipher_version");
    const bool sha1 = version.step() && version.text(0).startsWith(QLatin1Char('3'));
    return CatalogueKey::Derived(CatalogueKey::Build(), salt, sha1);
}

// One empty catalogue per test program, copied for every test: making one
// afresh costs a key derivation and a schema written with full syncs. Its key
// is derived once; every open of a copy under the build key takes it from
// here instead of deriving it again (files with another salt still derive).
class Template {
public:
    Template() {
        if (!dir_.isValid())
            qFatal("no temporary directory for the template catalogue");
        Database db;
        db.create(path(), DatabasePassword());
        salt_ = Salt(path());
        key_.emplace(DeriveBuildKey(db, salt_));
        db.close();
        // The derived key must open the file as the passphrase does.
        try {
            db.open(path(), *key_);
        } catch (const StoreError& error) {
            qFatal("the template's derived key does not open it: %s", qPrintable(error.text()));
        }
        db.close();
        SetKeyShortcutForTests(
            [this](const QString& file, const CatalogueKey& key) { return shortcut(file, key); });
    }

    ~Template() { SetKeyShortcutForTests({}); }
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    QString path() const { return dir_.filePath(QStringLiteral("template.mdb")); }

private:
    std::optional<CatalogueKey> shortcut(const QString& file, const CatalogueKey& key) const {
        const QByteArray build = DatabasePassword();
        if (key.fromPassword() || QByteArray(key.data(), key.size()) != build ||
            Salt(file) != salt_)
            return std::nullopt;
        return CatalogueKey::Passphrase(QByteArray(key_->data(), key_->size()));
    }

    QTemporaryDir dir_;
    QByteArray salt_;
    std::optional<CatalogueKey> key_;
};

const Template& TheTemplate() {
    static const Template made;
    return made;
}

} // namespace

TestCatalogue::TestCatalogue() {
    if (!QFile::copy(TheTemplate().path(), path()))
        qFatal("cannot copy the template catalogue to %s", qPrintable(path()));
    db_.open(path(), DatabasePassword());
}

void TestCatalogue::add(const ItemRow& row) {
    InsertItemRow(db_, row);
}

qint32 TestCatalogue::addFolder(qint32 pid, const QString& name, TItemKind kind,
                                const QString& pass) {
    ItemRow row;
    row.id = NextItemId(db_);
    row.pid = pid;
    row.fname = name;
    row.folder = kind;
    row.pass = pass;
    row.note = name;
    add(row);
    return row.id;
}

qint32 TestCatalogue::addPicture(qint32 pid, const QString& name, const QByteArray& bytes,
                                 const QString& ext, bool bookmarked) {
    ItemRow row;
    row.id = NextItemId(db_);
    row.pid = pid;
    row.fname = name;
    row.ext = ext;
    row.pic = bytes;
    row.bmark = bookmarked;
    row.note = name + ext;
    add(row);
    return row.id;
}

RealKeyCost::RealKeyCost() {
    LowerKeyCostForTests(false);
}

RealKeyCost::~RealKeyCost() {
    LowerKeyCostForTests(true);
}

CatalogueKey KeyFor(const QString& path, const QString& password) {
    if (password.isEmpty())
        return CatalogueKey::Build();
    const std::optional<KeyHeader> header = KeyHeader::Read(path);
    if (!header)
        throw StoreError(QStringLiteral("“%1” has no header of a password-keyed file").arg(path));
    return CatalogueKey::FromPassword(password, *header);
}

void KeyWithPassword(Database& db, const QString& password) {
    const CatalogueKey key = password.isEmpty()
                                 ? CatalogueKey::Build()
                                 : CatalogueKey::FromPassword(password, KeyHeader::Fresh());
    const QString stored = MakeStoredPassword(password);
    RekeyHooks hooks;
    hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
    RekeyCatalogue(db, key, hooks);
}
