/*
 * Gives each test its own catalogue file by copying a template and opening the copy. The template
 * is built on first use and shared through TheTemplate(), and both are opened with
 * DatabasePassword(), which has to match. Rows go in through add(), with addFolder and addPicture
 * filling an ItemRow and taking the next free ID. KeyFor and KeyWithPassword deal with a
 * catalogue's key, the first to open a file and the second to change it.
 */
#include "support/TestCatalogue.h"

#include "store/KeyHeader.h"
#include "store/ProgramPassword.h"
#include "store/Rekey.h"
#include "store/StoredPassword.h"

#include <QFile>

namespace {

// One empty catalogue per test program, copied for every test: making one
// afresh costs a key derivation and a schema written with full syncs. Every
// copy has the template's salt, so the build key is derived for them once
// (store/DerivedBuildKey.h).
class Template {
public:
    Template() {
        if (!dir_.isValid())
            qFatal("no temporary directory for the template catalogue");
        Database db;
        db.create(path(), DatabasePassword());
        // The connection is closed before anything copies the file, so a copy is taken of a
        // finished database.
        db.close();
    }

    QString path() const { return dir_.filePath(QStringLiteral("template.mdb")); }

private:
    QTemporaryDir dir_;
};

const Template& TheTemplate() {
    // A function-local static is built once, at the first call, and its temporary directory is
    // removed when the program exits.
    static const Template made;
    return made;
}

} // namespace

TestCatalogue::TestCatalogue() {
    // QFile::copy refuses to overwrite, which is no obstacle here because dir_ is new for each
    // object.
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
    // The ID is returned so that a test can pass it as pid for the rows it puts inside.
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
    // The note includes the extension: "a" with ".jpg" gives "a.jpg", while fname stays "a".
    row.note = name + ext;
    add(row);
    return row.id;
}

CatalogueKey KeyFor(const QString& path, const QString& password) {
    if (password.isEmpty())
        return CatalogueKey::Build();
    const std::optional<KeyHeader> header = KeyHeader::Read(path);
    // Only a non-empty password gets here, and without the header there is nothing to derive its
    // key from.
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
    // The digest is written into the copy being rekeyed, so key and digest change together. The
    // lambda holds stored by reference, so stored has to outlive the RekeyCatalogue call.
    hooks.finish = [&](Database& copy) { StoreProgramPassword(copy, stored); };
    RekeyCatalogue(db, key, hooks);
}
