#include "catalogue/CatalogueItems.h"

#include "catalogue/NameSearch.h"
#include "platform/GbkText.h"
#include "store/ItemMarks.h"
#include "store/ItemRows.h"
#include "store/NoteRows.h"
#include "store/PictureBytes.h"
#include "store/Schema.h"
#include "store/StoredPassword.h"
#include "store/StoreError.h"
#include "store/Transaction.h"

#include <algorithm>

namespace {

// A stored name longer than a record keeps is shown cut, until a rename in
// this session shows the whole name typed.
std::vector<CatalogueEntry> CutNames(std::vector<CatalogueEntry> entries) {
    for (CatalogueEntry& entry : entries)
        entry.fname = CutToGbkBytes(entry.fname, CatalogueItems::NameBytes);
    return entries;
}

// The bookmark list's order: each subtree before its next sibling, siblings
// by ID, that is the chains of IDs from the top level compared in turn.
void OrderAsTheTree(const ItemRecords& records, std::vector<qint32>& ids) {
    // Every chain in one buffer, top level first.
    std::vector<qint32> chains;
    std::vector<std::pair<size_t, size_t>> spans; // [begin, end) in chains
    chains.reserve(ids.size() * 4);
    spans.reserve(ids.size());
    for (const qint32 id : ids) {
        const size_t begin = chains.size();
        chains.push_back(id);
        for (qint32 at = records.parentOf(id); at != CatalogueItems::Root;
             at = records.parentOf(at))
            chains.push_back(at);
        std::reverse(chains.begin() + qsizetype(begin), chains.end());
        spans.emplace_back(begin, chains.size());
    }
    std::vector<size_t> order(ids.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return std::lexicographical_compare(chains.begin() + qsizetype(spans[a].first),
                                            chains.begin() + qsizetype(spans[a].second),
                                            chains.begin() + qsizetype(spans[b].first),
                                            chains.begin() + qsizetype(spans[b].second));
    });
    std::vector<qint32> sorted;
    sorted.reserve(ids.size());
    for (const size_t i : order)
        sorted.push_back(ids[i]);
    ids = std::move(sorted);
}

} // namespace

CatalogueItems::CatalogueItems(Database& store, QObject* parent) : QObject(parent), store_(store) {
    setObjectName(QStringLiteral("CatalogueItems"));
    // A folder is read while a view lays itself out, where an exception
    // cannot pass: a failed read shows the folder empty for this session and
    // is reported, and the file stays as it is.
    const auto guarded = [this](auto read, auto fallback) {
        return [this, read, fallback](auto... args) {
            try {
                return read(args...);
            } catch (const StoreError& e) {
                emit readFailed(e.text());
                return fallback;
            }
        };
    };
    records_.setReaders(
        guarded([this](qint32 folder) { return CutNames(ReadChildEntries(store_, folder)); },
                std::vector<CatalogueEntry>()),
        guarded([this] { return CutNames(ReadCatalogueEntries(store_)); },
                std::vector<CatalogueEntry>()),
        guarded([this](qint32 item) { return HasChildRows(store_, item); }, false));
}

void CatalogueItems::load() {
    AddLoadingIndexes(store_);
    // Read before anything is dropped: a failed read leaves the catalogue as
    // it was. Only the top level and the bookmarks with the folders above
    // them; a folder's content is read when it is first needed.
    // With whether each has rows below it: a view lays out the whole top
    // level, asking that of every row, and one statement answers it for all.
    const std::vector<CatalogueEntry> top = CutNames(ReadChildEntries(store_, Root));
    const std::vector<CatalogueEntry> chains = CutNames(ReadBookmarkChains(store_));
    emit aboutToReload();
    records_.loadTop(top);
    std::vector<qint32> marked;
    // The chains hold the bookmarked rows of the top level too.
    for (const qint32 id : records_.addChains(chains))
        if (records_.isBookmarked(id))
            marked.push_back(id);
    OrderAsTheTree(records_, marked);
    withdrawn_.clear();
    lists_[int(ListKind::Bookmarks)].clear();
    lists_[int(ListKind::SearchResults)].clear();
    for (const qint32 id : marked)
        lists_[int(ListKind::Bookmarks)].push_back({id, records_.text(id), kind(id), true});
    emit reloaded();
}

bool CatalogueItems::contains(qint32 id) {
    if (records_.contains(id))
        return true;
    if (withdrawn_.contains(id) || storeAway())
        return false;
    // An item whose folder was not read yet: its row and those above it.
    std::vector<CatalogueEntry> chain;
    try {
        chain = CutNames(ReadItemChain(store_, id));
    } catch (const StoreError&) {
        return false;
    }
    const std::vector<qint32> known = records_.addChains(chain);
    return std::find(known.begin(), known.end(), id) != known.end();
}

void CatalogueItems::setStoreAway(bool away) {
    if (away == storeAway())
        return;
    records_.deferReads(away);
    if (!away)
        emit storeBack();
}

QString CatalogueItems::name(qint32 id) const {
    return CutToGbkBytes(records_.text(id), NameBytes);
}

TItemKind CatalogueItems::shownKind(qint32 id) const {
    if (!isFolder(id))
        return ikPicture;
    return isLocked(id) ? ikLockedFolder : ikFolder;
}

std::vector<qint32> CatalogueItems::picturesOf(qint32 folder) {
    std::vector<qint32> pictures;
    const int count = records_.childCount(folder);
    for (int row = 0; row < count; ++row) {
        const qint32 id = records_.childAt(folder, row);
        if (!isFolder(id))
            pictures.push_back(id);
    }
    return pictures;
}

bool CatalogueItems::passwordMatches(qint32 folder, const QString& typed) const {
    return !isLocked(folder) || PasswordMatches(typed, records_.password(folder));
}

CatalogueItems::WrittenFolder CatalogueItems::writeFolderRow(Database& store, qint32 parent,
                                                             const QString& text) {
    ItemRow row;
    row.id = NextItemId(store);
    row.pid = parent;
    row.fname = CutToGbkBytes(text, NameBytes);
    row.folder = ikFolder;
    row.note = row.fname;
    InsertItemRow(store, row);
    return {row.id, row.fname};
}

qint32 CatalogueItems::newFolder(qint32 parent, const QString& text) {
    const qint32 id = writeFolderRow(store_, parent, text).id;
    addWritten(parent, id, text, ikFolder);
    return id;
}

void CatalogueItems::addWritten(qint32 parent, qint32 id, const QString& text, TItemKind kind) {
    withdrawn_.remove(id);
    // The folder's rows may be read only now, this one's with them: it moves
    // to the end, where a new item goes.
    const int count = records_.childCount(parent);
    const int readRow = records_.rowBeforeAppend(parent, id);
    if (readRow >= 0) {
        if (readRow != count - 1) {
            emit aboutToMove(parent, readRow, parent, count);
            records_.append(parent, id, text, kind);
            emit moved(id);
        } else {
            records_.append(parent, id, text, kind);
        }
        emit changed(id);
        return;
    }
    emit aboutToInsert(parent, count);
    records_.append(parent, id, text, kind);
    emit inserted(parent, count);
}

bool CatalogueItems::rename(qint32 id, const QString& text) {
    if (text.isEmpty() || text == name(id))
        return false;
    // The row first: a failure leaves the record with the old name.
    RenameItemRow(store_, id, text);
    records_.setText(id, text);
    emit changed(id);
    return true;
}

std::vector<qint32> CatalogueItems::rowsToDelete(qint32 id) {
    // Its folder is read while its row is there, so that the item stands in it.
    if (id != Root && contains(id))
        records_.rowOf(id);
    std::vector<qint32> below;
    // An item with ID 0 has no children: the children of 0 are the top level.
    if (id != Root)
        records_.forEachBelow(id,
                              [&](qint32 item, TItemKind, QStringView) { below.push_back(item); });
    std::reverse(below.begin(), below.end());
    below.push_back(id);
    return below;
}

void CatalogueItems::remove(qint32 id) {
    // One subtree, one commit: a failure deletes nothing rather than half of it.
    DeleteItemRows(store_, rowsToDelete(id));
    forgetDeleted(id);
}

void CatalogueItems::forgetDeleted(qint32 id) {
    if (!contains(id))
        return;
    const qint32 parent = parentOf(id);
    const int row = records_.rowOf(id);
    // A view's current item inside moves before the rows go, so a view never
    // holds a removed current item.
    emit aboutToForget(id, row);
    if (row < 0) {
        // Known ahead of its folder, on no row of a view.
        const std::vector<qint32> taken = records_.remove(id);
        emit forgotten(taken);
        forgetItems(taken);
        return;
    }
    emit aboutToRemove(parent, row);
    const std::vector<qint32> taken = records_.remove(id);
    emit forgotten(taken);
    forgetItems(taken);
    emit removed(parent, row, taken);
}

void CatalogueItems::forgetItems(const std::vector<qint32>& ids) {
    const QSet<qint32> gone(ids.begin(), ids.end());
    for (std::vector<ListedItem>& list : lists_)
        for (ListedItem& entry : list)
            if (entry.alive && gone.contains(entry.id))
                entry.alive = false;
}

bool CatalogueItems::canMove(qint32 id, qint32 target) {
    if (!contains(id) || !contains(target) || target == Root || !isFolder(target))
        return false;
    return parentOf(id) != target && !records_.isAbove(id, target);
}

bool CatalogueItems::move(qint32 id, qint32 target) {
    if (!canMove(id, target))
        return false;
    // Both folders are read while the row is still where it was.
    const int fromRow = records_.rowOf(id);
    const int toRow = records_.childCount(target);
    MoveItem(store_, id, target);
    const qint32 from = parentOf(id);
    emit aboutToMove(from, fromRow, target, toRow);
    records_.move(id, target);
    emit moved(id);
    return true;
}

void CatalogueItems::setPassword(qint32 folder, const QString& stored) {
    // The row first: when it cannot be written, the record keeps the lock the file holds.
    SetFolderPassword(store_, folder, stored);
    records_.setPassword(folder, stored);
    records_.setKind(folder, stored.isEmpty() ? ikFolder : ikLockedFolder);
    emit changed(folder);
}

bool CatalogueItems::writeNote(qint32 id, const QString& note) {
    if (!WriteItemNote(store_, id, note))
        return false;
    emit noteWritten(id, note);
    return true;
}

bool CatalogueItems::replacePicture(qint32 id, const QByteArray& bytes, const QString& ext,
                                    const QString& file) {
    if (!StorePictureBytes(store_, id, bytes, ext, file))
        return false;
    emit pictureReplaced(id);
    return true;
}

void CatalogueItems::withdraw(const QList<qint32>& ids) {
    // Their rows are gone already (or never were): only the records go, and
    // a row of theirs met later is not read back.
    for (const qint32 id : ids) {
        forgetDeleted(id);
        withdrawn_.insert(id);
    }
}

void CatalogueItems::reorder() {
    const std::vector<qint32> parents = records_.orderedParents();
    emit aboutToReorder(parents);
    records_.reorder();
    emit reordered(parents);
}

void CatalogueItems::addBookmark(const ListedItem& entry) {
    // A deleted item has no row of its own any more: a row with its ID is
    // another item's, and keeps its mark.
    if (entry.alive && contains(entry.id)) {
        SetBookmark(store_, entry.id, true);
        records_.setBookmarked(entry.id, true);
    }
    std::vector<ListedItem>& list = lists_[int(ListKind::Bookmarks)];
    const int row = int(list.size());
    emit listAboutToInsert(ListKind::Bookmarks, row, row);
    list.push_back(entry);
    emit listInserted(ListKind::Bookmarks);
}

void CatalogueItems::addBookmark(qint32 id) {
    // The item's name and kind are known once its folder is read.
    contains(id);
    addBookmark(ListedItem{id, text(id), kind(id), true});
}

void CatalogueItems::removeBookmark(int row) {
    std::vector<ListedItem>& list = lists_[int(ListKind::Bookmarks)];
    const ListedItem& entry = list.at(size_t(row));
    if (entry.alive && contains(entry.id)) {
        SetBookmark(store_, entry.id, false);
        records_.setBookmarked(entry.id, false);
    }
    emit listAboutToRemove(ListKind::Bookmarks, row);
    list.erase(list.begin() + row);
    emit listRemoved(ListKind::Bookmarks);
}

void CatalogueItems::removeAllBookmarks() {
    std::vector<ListedItem>& list = lists_[int(ListKind::Bookmarks)];
    {
        // All marks or none: a failure leaves the rows and the list as they were.
        Transaction transaction(store_);
        for (const ListedItem& entry : list)
            if (entry.alive && contains(entry.id))
                SetBookmark(store_, entry.id, false);
        transaction.commit();
    }
    for (const ListedItem& entry : list)
        if (entry.alive && contains(entry.id))
            records_.setBookmarked(entry.id, false);
    setList(ListKind::Bookmarks, {});
}

void CatalogueItems::setList(ListKind list, std::vector<ListedItem> entries) {
    emit listAboutToReset(list);
    lists_[int(list)] = std::move(entries);
    emit listReset(list);
}

void CatalogueItems::search(const QString& text) {
    const QString key = FoldAsciiLetters(text);
    std::vector<ListedItem> found;
    // The pictures in the tree's order, kept between searches while the
    // tree keeps its shape: the search is one pass over their names.
    for (const quint32 slot : records_.picturesInOrder()) {
        const QStringView shown = records_.textAt(slot);
        if (ContainsFolded(shown, key))
            found.push_back({records_.idAt(slot), shown.toString(), ikPicture, true});
    }
    setList(ListKind::SearchResults, std::move(found));
}

qint32 CatalogueItems::lockAbove(qint32 id) const {
    // An item in memory has every folder above it in memory too.
    for (qint32 at = parentOf(id); at != Root && records_.contains(at); at = parentOf(at))
        if (isLocked(at))
            return at;
    return 0;
}

qint64 CatalogueItems::bytesHeld() const {
    qint64 bytes = records_.bytesHeld();
    for (const std::vector<ListedItem>& list : lists_)
        for (const ListedItem& entry : list)
            bytes += qint64(sizeof(ListedItem)) + entry.text.capacity() * 2;
    return bytes;
}
