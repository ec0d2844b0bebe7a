/*
 * Lists one folder's items as tiles and keeps their scaled thumbnails in a cache limited by
 * number. Structural changes in the catalogue lead to refresh, which decides whether the folder is
 * shut, lists it anew and reports the smallest change it recognises to the view. showRows asks the
 * source for missing thumbnails, whose results arrive later by signal and are dropped if the item
 * is no longer listed. An item marked failed or too large is not asked for again until its picture
 * is replaced or the thumbnails are forgotten.
 */
#include "ui/FolderGridModel.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ThumbnailSource.h"

#include <algorithm>

// Signals that can alter the listing or the gate run refresh, while a change to a single item
// normally repaints just its tile. The cache holds 64 pixmaps until setCacheTiles sets another
// limit.
FolderGridModel::FolderGridModel(CatalogueItems& items, CatalogueView& shown,
                                 ThumbnailSource& source, QObject* parent)
    : QAbstractListModel(parent), items_(items), shown_(shown), source_(source), pixmaps_(64) {
    setObjectName(QStringLiteral("FolderGridModel"));
    connect(&source, &ThumbnailSource::made, this, &FolderGridModel::thumbnailMade);
    connect(&source, &ThumbnailSource::tooLarge, this, &FolderGridModel::thumbnailTooLarge);
    const auto again = [this] { refresh(); };
    connect(&items, &CatalogueItems::reloaded, this, again);
    connect(&items, &CatalogueItems::inserted, this, again);
    connect(&items, &CatalogueItems::removed, this, again);
    connect(&items, &CatalogueItems::moved, this, again);
    connect(&items, &CatalogueItems::reordered, this, again);
    connect(&shown, &CatalogueView::folderOpened, this, again);
    connect(&shown, &CatalogueView::folderClosed, this, again);
    connect(&items, &CatalogueItems::changed, this, &FolderGridModel::itemChanged);
    // The marks go along with the pixmap, since the new picture may decode where the old one
    // failed. The tile then counts as waiting until showRows asks for it.
    connect(&items, &CatalogueItems::pictureReplaced, this, [this](qint32 id) {
        pixmaps_.remove(id);
        failed_.remove(id);
        tooLarge_.remove(id);
        itemChanged(id);
    });
}

// Reads shut_, so refresh must settle that first. A shut folder lists nothing, which keeps its
// items' names and ids out of the model too.
std::vector<qint32> FolderGridModel::listing() const {
    std::vector<qint32> ids;
    if (!folder_ || !items_.contains(folder_) || !items_.isFolder(folder_) || shut_)
        return ids;
    ItemRecords& records = items_.records();
    const int count = records.childCount(folder_);
    ids.reserve(size_t(count));
    for (int row = 0; row < count; ++row)
        ids.push_back(records.childAt(folder_, row));
    return ids;
}

// The old folder is emptied in a reset of its own, so refresh compares the new listing with an
// empty one and never with another folder's tiles. For the same folder this is a plain refresh.
void FolderGridModel::setFolder(qint32 folder) {
    if (folder != folder_) {
        beginResetModel();
        folder_ = folder;
        ids_.clear();
        forgetThumbnails();
        endResetModel();
    }
    refresh();
}

void FolderGridModel::refresh() {
    // Kept to notice the gate moving: an empty folder that opens has the same empty listing before
    // and after, yet the view must be told so that the padlock goes.
    const bool wasShut = shut_;
    // The gate's rule is the tree's: a locked folder's items show once it is
    // open there, and go when it shuts.
    shut_ = folder_ && items_.contains(folder_) && items_.isLocked(folder_) &&
            !(shown_.isShown(folder_) && shown_.isOpen(folder_));
    if (folder_ && !items_.contains(folder_))
        folder_ = 0;
    std::vector<qint32> ids = listing();
    if (shut_ == wasShut) {
        if (ids == ids_)
            return;
        // An import adds at the end, a deletion takes one tile: the view
        // keeps its place and the tiles it has drawn.
        if (ids.size() > ids_.size() && std::equal(ids_.begin(), ids_.end(), ids.begin())) {
            // The range includes both ends: growing from 3 tiles to 5 inserts rows 3 to 4.
            beginInsertRows({}, int(ids_.size()), int(ids.size()) - 1);
            ids_ = std::move(ids);
            endInsertRows();
            return;
        }
        if (ids.size() + 1 == ids_.size()) {
            // Finds the one missing tile. From 7, 8, 9 to 7, 9 the lists part at row 1, and the
            // remaining 9 matches what follows the 8, so row 1 went. If the last tile went, the
            // remainder is empty and matches too.
            const auto differ = std::mismatch(ids.begin(), ids.end(), ids_.begin());
            const int row = int(differ.second - ids_.begin());
            if (std::equal(differ.first, ids.end(), differ.second + 1)) {
                beginRemoveRows({}, row, row);
                // Looks the id up in the old list, so it must come before ids_ is replaced.
                pixmaps_.remove(ids_[size_t(row)]);
                ids_ = std::move(ids);
                endRemoveRows();
                return;
            }
        }
    }
    // Moves, reorderings, larger deletions and a change of the gate end here. Pixmaps are keyed by
    // id, not row, so they survive the reset unless the folder is shut or gone.
    beginResetModel();
    ids_ = std::move(ids);
    if (shut_ || !folder_)
        forgetThumbnails();
    endResetModel();
}

void FolderGridModel::forgetThumbnails() {
    pixmaps_.clear();
    failed_.clear();
    tooLarge_.clear();
    source_.forget();
}

// The open folder is not a row of its own, but a change to it may concern its lock, so the gate is
// judged again.
void FolderGridModel::itemChanged(qint32 id) {
    if (id == folder_) {
        refresh();
        return;
    }
    const int row = rowOf(id);
    if (row >= 0)
        emit dataChanged(index(row), index(row));
}

// Returns 0 for a row outside the list, which callers take as no item. Negative rows are ruled out
// before the cast to an unsigned size.
qint32 FolderGridModel::idAt(int row) const {
    return row >= 0 && size_t(row) < ids_.size() ? ids_[size_t(row)] : 0;
}

int FolderGridModel::rowOf(qint32 id) const {
    const auto at = std::find(ids_.begin(), ids_.end(), id);
    return at == ids_.end() ? -1 : int(at - ids_.begin());
}

// Pixmaps are scaled for one side and ratio, so a change of either makes them useless. The failed
// and too-large marks do not depend on size and stay.
void FolderGridModel::setTileSide(int side, qreal ratio) {
    if (side == tileSide_ && ratio == ratio_)
        return;
    tileSide_ = side;
    ratio_ = ratio;
    pixmaps_.clear();
    if (!ids_.empty())
        emit dataChanged(index(0), index(int(ids_.size()) - 1));
}

// Each pixmap is inserted at the default cost of 1, so the limit counts tiles. Below 1 the cache
// would discard every pixmap on insertion.
void FolderGridModel::setCacheTiles(int tiles) {
    pixmaps_.setMaxCost(std::max(1, tiles));
}

int FolderGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ids_.size());
}

Qt::ItemFlags FolderGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QVariant FolderGridModel::data(const QModelIndex& index, int role) const {
    const qint32 id = idAt(index.row());
    // Between a deletion and the refresh that follows it.
    if (!id || !items_.contains(id))
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return items_.text(id);
    case IdRole:
        return id;
    case KindRole:
        return int(items_.shownKind(id));
    case StateRole:
        if (items_.isFolder(id))
            return Folder;
        if (failed_.contains(id))
            return Failed;
        if (tooLarge_.contains(id))
            return TooLarge;
        // A pixmap pushed out of the cache puts its tile back to waiting.
        return pixmaps_.contains(id) ? Shown : Waiting;
    case ThumbnailRole:
        if (const QPixmap* pixmap = pixmaps_.object(id))
            return *pixmap;
        return {};
    default:
        return {};
    }
}

void FolderGridModel::showRows(int first, int last) {
    if (shut_ || ids_.empty() || last < first)
        return;
    first = std::max(0, first);
    last = std::min(int(ids_.size()) - 1, last);
    // The next screen too, so that scrolling on finds its tiles made.
    const int ahead = std::min(int(ids_.size()) - 1, last + (last - first + 1));
    QList<qint32> wanted;
    // Rows on screen come first in the list. With rows 0 to 19 showing out of 100, the loop runs
    // to row 39.
    for (int row = first; row <= ahead; ++row) {
        const qint32 id = ids_[size_t(row)];
        if (!items_.isFolder(id) && !failed_.contains(id) && !tooLarge_.contains(id) &&
            !pixmaps_.contains(id))
            wanted.append(id);
    }
    source_.want(wanted);
}

void FolderGridModel::thumbnailTooLarge(qint32 id) {
    const int row = rowOf(id);
    if (row < 0 || shut_)
        return;
    tooLarge_.insert(id);
    emit dataChanged(index(row), index(row));
}

void FolderGridModel::thumbnailMade(qint32 id, const QImage& thumbnail) {
    // Only for an item listed now: never for a folder that shut meanwhile.
    const int row = rowOf(id);
    if (row < 0 || shut_)
        return;
    // A null image is how the source reports a picture it could not turn into a thumbnail.
    if (thumbnail.isNull()) {
        failed_.insert(id);
    } else {
        // Made once at the size it is drawn, so that drawing copies pixels only.
        const int side = qRound(tileSide_ * ratio_);
        // Shrinks but never enlarges: with a tile side of 128 and a ratio of 1.5 the limit is 192,
        // so 256 by 128 becomes 192 by 96, while 100 by 80 stays as it is.
        QSize shown = thumbnail.size();
        if (shown.width() > side || shown.height() > side)
            shown.scale(side, side, Qt::KeepAspectRatio);
        auto* pixmap = new QPixmap(QPixmap::fromImage(
            thumbnail.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        // Set before the insertion, because the cache then owns the pixmap and may delete it.
        pixmap->setDevicePixelRatio(ratio_);
        pixmaps_.insert(id, pixmap);
    }
    emit dataChanged(index(row), index(row));
}
