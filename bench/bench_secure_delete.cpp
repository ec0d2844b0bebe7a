// What overwriting freed pages costs: deleting a folder of 10,000 pictures in
// one transaction, as the delete command does, and replacing one picture,
// each on the store's connection (freed pages overwritten) against the same
// work with the overwriting turned off, on copies of one catalogue.
//
//   build/bench/bench_secure_delete [picture KiB, default 20]
#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/PictureBytes.h"
#include "store/Statement.h"
#include "store/Transaction.h"
#include "support/BenchTimer.h"
#include "support/CatalogueGenerator.h"

#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

constexpr int Pictures = 10000;
// The pool of pictures is cycled: the picture inserted at index i holds pool[i % 16], so 10,000
// rows need only 16 JPEGs made.
constexpr int Distinct = 16;
constexpr int Replacements = 15;
constexpr qint32 FolderId = 1;
// Picture IDs run from 10 to 10009, clear of FolderId, so the delete loop and the replacements can
// count up from here without meeting the folder's row.
constexpr qint32 FirstPicture = 10;

ItemRow Row(qint32 id, qint32 pid, TItemKind kind, const QByteArray& bytes) {
    ItemRow row;
    row.id = id;
    row.pid = pid;
    row.fname = QStringLiteral("item %1").arg(id);
    row.ext = kind == ikFolder ? QString() : QStringLiteral(".jpg");
    row.folder = kind;
    row.pic = bytes;
    row.note = row.fname;
    return row;
}

// QFile::copy refuses to write over an existing file, so the last round's copy is removed first.
// The sync flushes the new copy before any timing starts; otherwise its pending writes could fall
// into the measured work.
void Copy(const QString& from, const QString& to) {
    QFile::remove(to);
    if (!QFile::copy(from, to)) {
        std::fprintf(stderr, "cannot copy %s\n", qPrintable(from));
        std::exit(1);
    }
    ::sync();
}

// Opens path on the store's connection, the overwriting left on or turned off.
void Open(Database& db, const QString& path, bool overwrite) {
    db.open(path, DatabasePassword());
    // The setting belongs to the connection, so it has to follow each open and is not carried
    // along by copying the file.
    if (!overwrite)
        Execute(db, "PRAGMA secure_delete = OFF");
}

// Opening stays outside the measurement; the time covers the transaction from its start through
// the commit.
double DeleteFolderMs(const QString& path, bool overwrite) {
    Database db;
    Open(db, path, overwrite);
    return Milliseconds([&] {
        Transaction transaction(db);
        for (qint32 id = FirstPicture; id < FirstPicture + Pictures; ++id)
            DeleteItemRow(db, id);
        DeleteItemRow(db, FolderId);
        transaction.commit();
    });
}

// Times each replacement by itself and returns the median, so a single slow write does not decide
// the figure. Picture i was stored with pool[i % 16] and now gets the next entry: ID 10 goes from
// pool[0] to pool[1], ID 24 from pool[14] to pool[15].
double ReplaceMs(const QString& path, bool overwrite, const std::vector<QByteArray>& pool) {
    Database db;
    Open(db, path, overwrite);
    std::vector<double> times;
    for (int i = 0; i < Replacements; ++i)
        times.push_back(Milliseconds([&] {
            StorePictureBytes(db, FirstPicture + i, pool[(i + 1) % pool.size()],
                              QStringLiteral(".jpg"));
        }));
    return Median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qsizetype pictureBytes = (argc > 1 ? std::atoi(argv[1]) : 20) * qsizetype(1024);
    QTemporaryDir dir;
    const QString original = dir.filePath(QStringLiteral("original.mdb"));
    const QString work = dir.filePath(QStringLiteral("show.mdb"));

    std::vector<QByteArray> pool;
    for (int i = 0; i < Distinct; ++i)
        pool.push_back(MakeJpeg(pictureBytes, i));
    {
        // The block ends the transaction and then the connection before the file is measured and
        // copied below.
        Database db;
        db.create(original, DatabasePassword());
        Transaction all(db);
        InsertItemRow(db, Row(FolderId, 0, ikFolder, {}));
        for (qint32 i = 0; i < Pictures; ++i)
            InsertItemRow(db, Row(FirstPicture + i, FolderId, ikPicture, pool[i % Distinct]));
        all.commit();
    }
    std::printf("catalogue: %d pictures of %lld KiB in one folder, %lld MB\n", Pictures,
                qlonglong(pictureBytes / 1024), qlonglong(QFile(original).size() >> 20));

    // Each measured twice, the order swapped, on a fresh copy each time.
    double deleteWith = 0, deleteWithout = 0, replaceWith = 0, replaceWithout = 0;
    // The runs go without, with, with, without, so a steady drift in the machine's speed weighs on
    // both sides alike. Adding half of each result gives the mean of the two.
    for (const bool overwriteFirst : {false, true}) {
        for (const bool overwrite : {overwriteFirst, !overwriteFirst}) {
            Copy(original, work);
            (overwrite ? replaceWith : replaceWithout) += ReplaceMs(work, overwrite, pool) / 2;
            Copy(original, work);
            (overwrite ? deleteWith : deleteWithout) += DeleteFolderMs(work, overwrite) / 2;
        }
    }
    std::printf("delete a folder of %d pictures: %.0f ms with freed pages overwritten, "
                "%.0f ms without: ratio %.2f\n",
                Pictures, deleteWith, deleteWithout, deleteWith / deleteWithout);
    std::printf("replace one picture (median of %d): %.1f ms overwritten, %.1f ms without: "
                "ratio %.2f\n",
                Replacements, replaceWith, replaceWithout, replaceWith / replaceWithout);
    return 0;
}
