/*
 * Fills a new database file with synthetic folders and JPEG pictures. MakeCatalogue checks the
 * shape, creates the file and runs InsertRows inside one transaction; InsertRows plans the tree
 * with MakeTree, orders its slots with DepthFirst, then writes one row per slot in that order. A
 * single std::mt19937 runs through all these steps, so adding, dropping or reordering a draw
 * changes whatever is generated after it. The pictures are encoded up front by MakeJpeg with a
 * generator of their own, which keeps their size from disturbing the tree.
 */
#include "support/CatalogueGenerator.h"

#include "store/Database.h"
#include "store/ItemRows.h"
#include "store/Statement.h"
#include "store/StoredPassword.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

constexpr int DistinctPictures = 4;
constexpr double BookmarkShare = 0.05;
constexpr double LockedShare = 0.004;
constexpr double TopLevelPictureShare = 0.01;
constexpr qsizetype LargestPicture = 64 * 1024 * 1024;

const char16_t* const ChineseWords[] = {
    u"风景", u"旅行", u"家庭", u"花卉", u"建筑", u"山水", u"海边", u"城市", u"夜景", u"动物",
    u"春天", u"夏天", u"秋天", u"冬天", u"朋友", u"聚会", u"婚礼", u"毕业", u"校园", u"美食",
    u"北京", u"上海", u"杭州", u"桂林", u"长城", u"故宫", u"西湖", u"黄山", u"孩子", u"老照片",
};

const char* const LatinWords[] = {
    "Holiday",   "Beach",   "Family", "City",    "Garden", "Trip",   "Archive", "Scans",
    "Mountains", "Friends", "Party",  "Wedding", "School", "Sunset", "Harbour", "Snow",
    "Portraits", "Street",  "Birds",  "Flowers", "Misc",   "Old",    "Summer",  "Winter",
};

const char* const PictureFormats[] = {"IMG_%1", "DSC%1", "照片%1", "Scan %1", "p%1", "截图%1"};

// The modulo brings any draw into range, and N follows the array, so the word lists can grow or
// shrink freely.
template <class T, size_t N> const T& Pick(const T (&list)[N], quint32 r) {
    return list[r % N];
}

// Latin names as users type them: some capitalised, some lower or upper case.
QString VaryCase(const QString& word, quint32 r) {
    switch (r % 3) {
    case 0:
        return word.toLower();
    case 1:
        return word.toUpper();
    default:
        return word;
    }
}

QString FolderName(std::mt19937& rng) {
    // A braced list is evaluated left to right, so the draws keep a fixed order, and each name
    // uses five whichever branch it takes.
    const quint32 r[5] = {quint32(rng()), quint32(rng()), quint32(rng()), quint32(rng()),
                          quint32(rng())};
    QString name;
    if (r[0] % 100 < 35) {
        name = QString::fromUtf16(Pick(ChineseWords, r[1]));
        if (r[2] % 3 == 0)
            name += QString::fromUtf16(Pick(ChineseWords, r[3]));
    } else {
        name = VaryCase(QString::fromLatin1(Pick(LatinWords, r[1])), r[2]);
        // The draw is divided by 4 before it picks a word: here it is a multiple of 4, which
        // modulo the 24 words would reach only six of them.
        if (r[3] % 4 == 0)
            name += u' ' + VaryCase(QString::fromLatin1(Pick(LatinWords, r[3] / 4)), r[2] / 3);
    }
    // An even draw adds a year from 1990 to 2025; 10, for example, gives 1990 + 5 = 1995.
    if (r[4] % 2 == 0)
        name += u' ' + QString::number(1990 + r[4] / 2 % 36);
    return name;
}

QString PictureName(std::mt19937& rng) {
    const quint32 r[3] = {quint32(rng()), quint32(rng()), quint32(rng())};
    // The number is padded with zeros to five digits, so 42 becomes IMG_00042.
    const QString name =
        QString::fromUtf8(Pick(PictureFormats, r[0])).arg(r[1] % 100000, 5, 10, QLatin1Char('0'));
    return r[2] % 4 == 0 ? name.toLower() : name;
}

QByteArray EncodeJpeg(int width, int variant) {
    const int height = std::max(1, width * 3 / 4);
    QImage image(width, height, QImage::Format_RGB888);
    // Seeded by the variant alone, so the same width and variant give the same pixels on every
    // call.
    std::minstd_rand random(quint32(variant) * 7919u + 17u);
    std::uniform_int_distribution<int> noise(-24, 24);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            // Red rises to the right and green falls towards the bottom; blue runs along the
            // diagonal, shifted by 60 per variant and wrapped at 256.
            const int base[3] = {40 + 180 * x / width, 200 - 150 * y / height,
                                 (60 * variant + 90 * (x + y) / (width + height)) % 256};
            // Noise can push a channel outside a byte; clamping comes before the cast, which would
            // otherwise wrap dark to bright.
            for (int c = 0; c < 3; ++c)
                line[x * 3 + c] = uchar(std::clamp(base[c] + noise(random), 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setQuality(90);
    if (!writer.write(image))
        throw std::runtime_error("cannot encode a JPEG picture: " +
                                 writer.errorString().toStdString());
    return bytes;
}

// Both vectors share the slot index: folders take the first slots, pictures the rest.
struct Tree {
    std::vector<int> parent; // slot index, -1 for the top level
    std::vector<bool> isFolder;
    int depth = 0;
};

// Folders breadth first, about three levels deep (a large catalogue has a few
// dozen subfolders per folder); pictures scattered over them.
Tree MakeTree(int items, int pictures, std::mt19937& rng) {
    const int folders = items - pictures;
    Tree tree;
    tree.parent.assign(items, -1);
    tree.isFolder.assign(items, false);
    std::vector<int> level(folders, 1);
    // With 100 folders the cube root rounds up to 5, so a folder gets 2 to 7 subfolders. The floor
    // of 3 keeps the lowest fan-out at 1.
    const int branching = std::max(3, int(std::ceil(std::cbrt(double(folders)))));
    std::uniform_int_distribution<int> fanout(std::max(1, branching / 2), branching * 3 / 2);
    int made = std::min(folders, fanout(rng));
    // Every pass adds at least one folder until all are made, so next stays below made and its
    // level is already known.
    for (int next = 0; made < folders; ++next) {
        for (int k = fanout(rng); k > 0 && made < folders; --k, ++made) {
            tree.parent[made] = next;
            level[made] = level[next] + 1;
        }
    }
    for (int i = 0; i < folders; ++i)
        tree.isFolder[i] = true;
    // Breadth first order puts a deepest folder last.
    tree.depth = folders ? level.back() : 0;
    std::uniform_real_distribution<double> unit(0, 1);
    // The upper bound must not fall below 0; without folders the pick is ignored and every picture
    // goes to the top level.
    std::uniform_int_distribution<int> anyFolder(0, std::max(0, folders - 1));
    for (int i = folders; i < items; ++i) {
        const bool topLevel = unit(rng) < TopLevelPictureShare;
        const int folder = anyFolder(rng);
        tree.parent[i] = folders && !topLevel ? folder : -1;
    }
    return tree;
}

// Slots in depth-first order with each parent's children shuffled: IDs then
// grow as a directory import makes them, and names do not arrive sorted.
std::vector<int> DepthFirst(const Tree& tree, std::mt19937& rng) {
    const int items = int(tree.parent.size());
    std::vector<std::vector<int>> children(items);
    std::vector<int> roots;
    for (int i = 0; i < items; ++i)
        (tree.parent[i] < 0 ? roots : children[tree.parent[i]]).push_back(i);
    std::shuffle(roots.begin(), roots.end(), rng);
    for (auto& list : children)
        std::shuffle(list.begin(), list.end(), rng);
    std::vector<int> order;
    order.reserve(items);
    // The stack is popped from the back, so lists go on reversed to come off in their shuffled
    // order. A parent is listed before its children and thus gets the smaller ID.
    std::vector<int> stack(roots.rbegin(), roots.rend());
    while (!stack.empty()) {
        const int slot = stack.back();
        stack.pop_back();
        order.push_back(slot);
        stack.insert(stack.end(), children[slot].rbegin(), children[slot].rend());
    }
    return order;
}

// One digest for every locked folder (and every catalogue of this process):
// Argon2id is slow on purpose, and equal digests keep two catalogues' rows equal.
const QString& LockPassword() {
    static const QString stored = MakeStoredPassword(QStringLiteral("bench"));
    return stored;
}

// Runs before the database is created, so a refused shape leaves no file.
void CheckShape(const CatalogueShape& shape) {
    if (shape.items < 0)
        throw std::invalid_argument("the number of items must not be negative");
    // Written as a negated range so that NaN, which fails every comparison, is refused too.
    if (!(shape.pictureShare >= 0 && shape.pictureShare <= 1))
        throw std::invalid_argument("the picture share must lie between 0 and 1");
    if (shape.pictureBytes < 1 || shape.pictureBytes > LargestPicture)
        throw std::invalid_argument("the picture size must lie between 1 byte and 64 MiB");
}

void InsertRows(Database& db, const CatalogueShape& shape, CatalogueSummary& summary) {
    std::mt19937 rng(shape.seed);
    const int pictures = int(std::lround(shape.items * shape.pictureShare));
    const Tree tree = MakeTree(shape.items, pictures, rng);
    const std::vector<int> order = DepthFirst(tree, rng);
    // The inverse of order, from slot to ID. IDs start at 1 because a pid of 0 stands for the top
    // level.
    std::vector<qint32> idOf(shape.items);
    for (size_t i = 0; i < order.size(); ++i)
        idOf[order[i]] = qint32(i + 1);

    // Rows draw from these few pictures instead of encoding one each. The pool stays empty without
    // pictures, when nothing indexes it.
    std::vector<QByteArray> pool;
    if (pictures > 0)
        for (int variant = 0; variant < DistinctPictures; ++variant)
            pool.push_back(MakeJpeg(shape.pictureBytes, variant));

    summary.depth = tree.depth;
    std::uniform_real_distribution<double> unit(0, 1);
    for (const int slot : order) {
        ItemRow row;
        row.id = idOf[slot];
        row.pid = tree.parent[slot] < 0 ? 0 : idOf[tree.parent[slot]];
        row.bmark = unit(rng) < BookmarkShare;
        summary.bookmarks += row.bmark;
        // Slot 0 is a folder whenever there are any, so it can take the guaranteed lock. The
        // random test comes first and draws for every folder, forced lock or not.
        if (tree.isFolder[slot]) {
            row.fname = FolderName(rng);
            row.note = row.fname;
            row.folder = ikFolder;
            // At least one lock, so that a small catalogue has one too.
            if (unit(rng) < LockedShare || (summary.lockedFolders == 0 && slot == 0)) {
                row.folder = ikLockedFolder;
                row.pass = LockPassword();
                ++summary.lockedFolders;
            }
            ++summary.folders;
        } else {
            row.fname = PictureName(rng);
            row.ext = QStringLiteral(".jpg");
            row.note = row.fname + row.ext;
            row.pic = pool[rng() % DistinctPictures];
            summary.pictureBytesTotal += row.pic.size();
            ++summary.pictures;
        }
        InsertItemRow(db, row);
    }
}

} // namespace

QByteArray MakeJpeg(qsizetype atLeastBytes, int variant) {
    int width = 64;
    // Each round encodes afresh at a larger width; the limit turns an unreachable size into an
    // exception.
    for (int round = 0; round < 60; ++round) {
        QByteArray bytes = EncodeJpeg(width, variant);
        if (bytes.size() >= atLeastBytes)
            return bytes;
        // The size grows with the area: aim a little above the target.
        const double grow = std::sqrt(double(atLeastBytes) / double(bytes.size())) * 1.01;
        // A picture of 5000 bytes aimed at 20000 grows by 2 * 1.01, from width 64 to 129. Growth
        // is at most fourfold a round and at least one pixel, so it cannot stall.
        width = std::max(width + 1, int(width * std::min(grow, 4.0)));
    }
    throw std::runtime_error("cannot make a JPEG picture of " + std::to_string(atLeastBytes) +
                             " bytes");
}

CatalogueSummary MakeCatalogue(const QString& path, const CatalogueShape& shape) {
    CheckShape(shape);
    Database db;
    // Kept outside the try block: if creation fails, as for an existing file, the cleanup below
    // must not delete that file.
    db.create(path, DatabasePassword());
    CatalogueSummary summary;
    try {
        // One transaction for the whole catalogue; the program itself commits
        // every write on its own.
        Execute(db, "BEGIN");
        InsertRows(db, shape, summary);
        Execute(db, "COMMIT");
    } catch (...) {
        // The file is ours and unfinished: leave nothing half made behind.
        db.close();
        QFile::remove(path);
        QFile::remove(path + QStringLiteral("-journal"));
        throw;
    }
    return summary;
}

CatalogueSummary MakeCatalogueOfSize(const QString& path, qint64 megabytes,
                                     qsizetype pictureBytes) {
    CatalogueShape shape;
    shape.pictureBytes = pictureBytes;
    shape.pictureShare = 0.9;
    // For 100 megabytes of 10240-byte pictures, 10240 / 0.9 is cut to 11377 and the 1 makes it
    // 11378 items, of which 10240 are pictures.
    shape.items = int(megabytes * 1024 * 1024 / pictureBytes / shape.pictureShare) + 1;
    std::printf("making a catalogue of %d items, %lld MB of pictures ...\n", shape.items,
                static_cast<long long>(megabytes));
    // Shows the message before the long work starts, even when output is buffered.
    std::fflush(stdout);
    return MakeCatalogue(path, shape);
}
