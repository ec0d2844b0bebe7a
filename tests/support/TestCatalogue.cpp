#include "support/TestCatalogue.h"

TestCatalogue::TestCatalogue() {
    db_.create(path(), DatabasePassword());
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
