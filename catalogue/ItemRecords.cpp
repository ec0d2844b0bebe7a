/*
 * Holds the catalogue tree in memory and reads folders from the store as they are first wanted. An
 * item is a record in a flat array, found by id through index_, with its name in one shared
 * character buffer; a folder's list holds slots of that array, and each listed record holds its
 * row in turn. Lists are filled by listOf() and sorted by ordered(), which the row methods go
 * through. Items may also be known before their folder is read; ahead_ keeps those until fill()
 * lists them. loadTop() has to come before readEverything(), which starts from the top level's
 * list.
 */
#include "catalogue/ItemRecords.h"

#include "platform/NameCollation.h"
#include "store/ItemRows.h"

#include <algorithm>
#include <QCollator>
#include <QCollatorSortKey>
#include <QSet>

namespace {

// Built at first use and kept, so every sort compares names by the same rules.
const QCollator& Collator() {
    static const QCollator collator = NameCollator();
    return collator;
}

// Names longer than a record can say are cut; no file name comes near.
constexpr qsizetype LongestText = 0xffff;

} // namespace

// A reader may be left empty: without the probe an unknown folder counts as having nothing below
// it, without the child reader it reads as empty, and without the reader of all rows
// readEverything() does nothing.
void ItemRecords::setReaders(ChildReader children, AllReader all, BelowProbe below) {
    readChildren_ = std::move(children);
    readAll_ = std::move(all);
    probeBelow_ = std::move(below);
}

// The readers stay set. Slots and name offsets point into the arrays emptied here, so the index
// and the lists have to go along with them.
void ItemRecords::clear() {
    records_.clear();
    index_.clear();
    names_.clear();
    children_.clear();
    passwords_.clear();
    ahead_.clear();
    everythingRead_ = false;
    pictures_.clear();
    shapeChanged();
}

// Drops all that the session held, then lists the top level in the order given; it is sorted when
// ordered() first needs it.
void ItemRecords::loadTop(const std::vector<CatalogueEntry>& top) {
    clear();
    auto root = std::make_unique<Children>();
    fill(Root, *root, top);
    children_[Root] = std::move(root);
}

// Takes in rows ahead of their folders, such as bookmarks with the folders above them. A row is
// added only if its parents lead to the top level or to an item already held; the ids returned are
// those held already or added now, in the order of rows.
std::vector<qint32> ItemRecords::addChains(const std::vector<CatalogueEntry>& rows) {
    QHash<qint32, const CatalogueEntry*> byId;
    byId.reserve(qsizetype(rows.size()));
    for (const CatalogueEntry& e : rows)
        byId.insert(e.id, &e);
    // Whether each row's chain reaches the top level, found once per row.
    QHash<qint32, bool> reaches;
    // One walk settles every row on it. If 7 lies in 8 and 8 at the top level, asking for 7 also
    // answers for 8; if 7 and 8 name each other as parent, the walk meets 7 again and both are
    // refused.
    std::vector<qint32> walked;
    const auto reachesTop = [&](qint32 id) {
        walked.clear();
        bool result = false;
        for (qint32 at = id;;) {
            if (contains(at)) {
                result = true;
                break;
            }
            const auto known = reaches.constFind(at);
            if (known != reaches.cend()) {
                result = *known;
                break;
            }
            const CatalogueEntry* e = byId.value(at);
            // A missing row, or a loop (met again on this walk).
            if (!e || std::find(walked.begin(), walked.end(), at) != walked.end())
                break;
            walked.push_back(at);
            if (e->pid == Root) {
                result = true;
                break;
            }
            at = e->pid;
        }
        for (const qint32 w : walked)
            reaches.insert(w, result);
        return result;
    };
    std::vector<qint32> known;
    for (const CatalogueEntry& e : rows) {
        if (contains(e.id)) {
            known.push_back(e.id);
            continue;
        }
        if (!reachesTop(e.id))
            continue;
        addRecord(e);
        // The item has a record but stands in no folder's list, so its row means nothing until
        // fill() takes it out of ahead_.
        ahead_.insert(e.id);
        known.push_back(e.id);
    }
    if (!known.empty())
        shapeChanged();
    return known;
}

quint32 ItemRecords::addRecord(const CatalogueEntry& e) {
    const quint32 slot = addRecord(e.id, e.pid, e.fname, e.folder);
    Record& r = records_[slot];
    r.bookmarked = e.bmark;
    // A negative count means the entry does not say, which leaves the question to hasChildren();
    // zero rules children out, and listOf() then never reads the folder.
    r.below = e.below < 0 ? BelowUnknown : e.below > 0 ? BelowSome : BelowNone;
    if (!e.pass.isEmpty())
        passwords_.insert(e.id, e.pass);
    return slot;
}

quint32 ItemRecords::addRecord(qint32 id, qint32 parent, QStringView text, TItemKind kind) {
    // The length is kept in 16 bits, so a name of 70000 units keeps its first 65535; uncut, the
    // stored length would wrap.
    text = text.left(LongestText);
    const auto at = quint32(names_.size());
    names_.insert(names_.end(), text.utf16(), text.utf16() + text.size());
    const auto slot = quint32(records_.size());
    // An item made in this session gets its children through append; one
    // read from the store says what lies below it (addRecord(entry)).
    records_.push_back(
        {id, parent, at, 0, quint8(kind), false, false, BelowNone, quint16(text.size())});
    index_.insert(id, slot);
    return slot;
}

// Appends the entries to a list that the caller has not yet put into children_, giving each record
// its index there as its row.
void ItemRecords::fill(qint32 parent, Children& children,
                       const std::vector<CatalogueEntry>& entries) {
    children.list.reserve(entries.size());
    for (const CatalogueEntry& e : entries) {
        quint32 slot = 0;
        if (contains(e.id)) {
            // Known already (a bookmark, a folder above one): the record in
            // memory is what this session made of the row.
            slot = slotOf(e.id);
            // An item the session moved elsewhere stays there, and one that is in a list already
            // is not listed twice. Only an item known ahead under this parent passes, and the same
            // test takes it out of ahead_.
            if (records_[slot].parent != parent || !ahead_.remove(e.id))
                continue;
        } else {
            slot = addRecord(e);
        }
        records_[slot].row = qint32(children.list.size());
        children.list.push_back(slot);
    }
    shapeChanged();
}

// The view points into names_, so it holds only until a name is next added or changed, which may
// move the buffer.
QStringView ItemRecords::textAt(quint32 slot) const {
    const Record& r = records_[slot];
    return QStringView(names_.data() + r.nameAt, r.nameLength);
}

QStringView ItemRecords::textView(qint32 id) const {
    return textAt(slotOf(id));
}

QString ItemRecords::text(qint32 id) const {
    return textView(id).toString();
}

TItemKind ItemRecords::kind(qint32 id) const {
    return TItemKind(record(id).kind);
}

qint32 ItemRecords::parentOf(qint32 id) const {
    return record(id).parent;
}

bool ItemRecords::isBookmarked(qint32 id) const {
    return record(id).bookmarked;
}

ItemRecords::Children* ItemRecords::childrenOf(qint32 parent) {
    const auto found = children_.find(parent);
    return found == children_.end() ? nullptr : found->second.get();
}

// A list that has been read decides, since it carries the session's changes; for an unread folder
// the record's below state answers.
bool ItemRecords::hasChildren(qint32 parent) const {
    const auto found = children_.find(parent);
    if (found != children_.end())
        return !found->second->list.empty();
    if (parent == Root || !contains(parent))
        return false;
    // Asked of the store once, when a view first wants to know.
    Record& r = const_cast<Record&>(record(parent));
    // The answer is provisional while reading is deferred: the state stays unknown, so a later
    // call can still ask the store.
    if (r.below == BelowUnknown && deferred_)
        return false;
    if (r.below == BelowUnknown)
        r.below = probeBelow_ && probeBelow_(parent) ? BelowSome : BelowNone;
    return r.below == BelowSome;
}

bool ItemRecords::isRead(qint32 parent) const {
    return children_.find(parent) != children_.end();
}

// An unread folder counts as ordered only if nothing lies below it, and finding that out may probe
// the store.
bool ItemRecords::isOrdered(qint32 parent) const {
    const auto found = children_.find(parent);
    if (found == children_.end())
        return !hasChildren(parent);
    return found->second->ordered;
}

ItemRecords::Children& ItemRecords::listOf(qint32 parent) {
    if (Children* children = childrenOf(parent))
        return *children;
    // Hands out a shared empty list without entering it in children_, so isRead() stays false and
    // the folder is read once reading is no longer deferred. The next such call empties that list
    // again.
    if (deferred_ && parent != Root && contains(parent) && record(parent).below != BelowNone) {
        unread_ = Children();
        return unread_;
    }
    auto made = std::make_unique<Children>();
    if (parent != Root && contains(parent)) {
        // Read before anything changes: a failed read leaves the folder unread.
        if (record(parent).below != BelowNone && readChildren_)
            fill(parent, *made, readChildren_(parent));
        // The record is looked up again because fill() may have grown records_ and moved it.
        record(parent).read = true;
    }
    Children& list = *made;
    children_[parent] = std::move(made);
    return list;
}

// Sorts once, at first use. Items appended later stay at the end, although the list still counts
// as ordered, until reorder().
ItemRecords::Children& ItemRecords::ordered(qint32 parent) {
    Children& children = listOf(parent);
    if (!children.ordered) {
        sortChildren(children);
        children.ordered = true;
    }
    return children;
}

void ItemRecords::readEverything() {
    if (everythingRead_ || !readAll_ || deferred_)
        return;
    // One pass over every row costs far less than a query per folder.
    const std::vector<CatalogueEntry> entries = readAll_();
    if (entries.empty())
        return; // nothing at all, or a failed read: the folders are read one by one
    // Maps each parent to its run of rows, end exclusive: parents 1, 1, 4 give 1 the range 0 to 2
    // and 4 the range 2 to 3. The reader must keep the rows of one parent together, as a second
    // run would replace the first.
    QHash<qint32, std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i;
        while (end < entries.size() && entries[end].pid == entries[i].pid)
            ++end;
        ranges.insert(entries[i].pid, {i, end});
        i = end;
    }
    std::vector<qint32> pending;
    const auto visit = [&](const Children& children) {
        for (const quint32 slot : children.list)
            if (records_[slot].id != Root)
                pending.push_back(records_[slot].id);
    };
    visit(*children_[Root]);
    std::vector<CatalogueEntry> below;
    while (!pending.empty()) {
        const qint32 id = pending.back();
        pending.pop_back();
        // A folder read earlier keeps its list with the session's changes; the walk only goes on
        // to what it holds.
        if (Children* children = childrenOf(id)) {
            visit(*children);
            continue;
        }
        const auto found = ranges.constFind(id);
        record(id).below = found != ranges.cend() ? BelowSome : BelowNone;
        if (found == ranges.cend())
            continue;
        below.assign(entries.begin() + qsizetype(found->first),
                     entries.begin() + qsizetype(found->second));
        auto made = std::make_unique<Children>();
        fill(id, *made, below);
        record(id).read = true;
        visit(*made);
        children_[id] = std::move(made);
    }
    everythingRead_ = true;
}

void ItemRecords::sortChildren(Children& children) {
    // Folders (locked or not) before pictures, then the names' collation
    // keys, each made once for this sort; equal names keep their places.
    struct Keyed {
        bool picture;
        QCollatorSortKey key;
        quint32 slot;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(children.list.size());
    for (const quint32 slot : children.list)
        keyed.push_back(
            {records_[slot].kind == ikPicture, Collator().sortKey(textAt(slot).toString()), slot});
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.picture != b.picture)
            return b.picture;
        return a.key.compare(b.key) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        children.list[i] = keyed[i].slot;
    numberRows(children, 0);
    shapeChanged();
}

// Restores the rule that a record's row is its index in its folder's list. Rows before from must
// be right already.
void ItemRecords::numberRows(const Children& children, size_t from) {
    for (size_t i = from; i < children.list.size(); ++i)
        records_[children.list[i]].row = qint32(i);
}

// Unknown ids are answered here, as listOf() would otherwise enter an empty list for them.
int ItemRecords::childCount(qint32 parent) {
    if (parent != Root && !contains(parent))
        return 0;
    return int(ordered(parent).list.size());
}

// The row must lie from 0 to childCount() - 1; it is not checked.
qint32 ItemRecords::childAt(qint32 parent, int row) {
    const Children& children = ordered(parent);
    return records_[children.list[size_t(row)]].id;
}

// The folder is put in order first, because reading or sorting it is what sets the rows.
int ItemRecords::rowOf(qint32 id) {
    ordered(parentOf(id));
    // Known ahead of its folder, and not among the rows the folder read.
    if (ahead_.contains(id))
        return -1;
    return record(id).row;
}

// An item held here counts as above itself.
bool ItemRecords::isAbove(qint32 folder, qint32 id) const {
    // Only items below the top level are kept, so every chain ends there.
    for (qint32 at = id; contains(at); at = parentOf(at)) {
        if (at == folder)
            return true;
        if (at == Root)
            break;
    }
    return false;
}

// The list is searched by slot, not by the record's row, since an item known ahead has a record
// but may be in no list. The folder is read first because that alone may bring the item in.
int ItemRecords::rowBeforeAppend(qint32 parent, qint32 id) {
    Children& siblings = ordered(parent);
    if (!contains(id) || parentOf(id) != parent)
        return -1;
    const auto at = std::find(siblings.list.begin(), siblings.list.end(), slotOf(id));
    return at == siblings.list.end() ? -1 : int(at - siblings.list.begin());
}

// Puts the item last whatever its name, and returns its row. If it is already at row 1 of three,
// it is taken out, the last one moves up to row 1, and it comes back at row 2.
int ItemRecords::append(qint32 parent, qint32 id, const QString& text, TItemKind kind) {
    Children& siblings = ordered(parent);
    quint32 slot = 0;
    if (contains(id)) {
        // Its row was read with the folder, or the item was known ahead of it.
        if (rowBeforeAppend(parent, id) >= 0)
            detach(id);
        slot = slotOf(id);
        records_[slot].parent = parent;
        setText(id, text);
        setKind(id, kind);
    } else {
        slot = addRecord(id, parent, text, kind);
    }
    records_[slot].row = qint32(siblings.list.size());
    siblings.list.push_back(slot);
    shapeChanged();
    return records_[slot].row;
}

// The item must be in its folder's list. Its row is read after ordered(), as a first sort
// renumbers. Taking row 1 out of four turns rows 2 and 3 into 1 and 2; the record keeps its old
// parent for the caller to change.
void ItemRecords::detach(qint32 id) {
    Record& r = record(id);
    Children& siblings = ordered(r.parent);
    const auto at = size_t(r.row);
    siblings.list.erase(siblings.list.begin() + qsizetype(at));
    numberRows(siblings, at);
    shapeChanged();
}

// Returns every id taken out. For folder 1 holding 2 and folder 3, with 4 in 3, that is 2, 4, 3,
// 1. Folders never read add nothing but themselves to this walk.
std::vector<qint32> ItemRecords::remove(qint32 id) {
    std::vector<qint32> taken;
    // Depth first without recursion, every item after everything below it.
    struct Level {
        qint32 id;
        size_t next;
    };
    std::vector<Level> stack{{id, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        const Children* children = level.id == Root ? nullptr : childrenOf(level.id);
        if (children && level.next < children->list.size()) {
            stack.push_back({records_[children->list[level.next++]].id, 0});
            continue;
        }
        taken.push_back(level.id);
        stack.pop_back();
    }
    // An item known ahead is in no list and has no row to take out. This comes before the index
    // entries go, because detach() finds the record through them.
    if (!ahead_.contains(id))
        detach(id);
    for (const qint32 item : taken) {
        // The record's slot stays unused, its name's characters too, until the next load.
        index_.remove(item);
        children_.erase(item);
        passwords_.remove(item);
    }
    // Items known ahead of their folders whose chain went with it.
    std::vector<qint32> orphans;
    // An item whose chain now breaks off can no longer be reached. These are added after the
    // walked items in no set order, so contents come before their folder only in the first part of
    // the result.
    for (const qint32 item : std::as_const(ahead_)) {
        if (!contains(item))
            continue;
        for (qint32 at = parentOf(item); at != Root; at = parentOf(at))
            if (!contains(at)) {
                orphans.push_back(item);
                break;
            }
    }
    for (const qint32 item : orphans) {
        index_.remove(item);
        passwords_.remove(item);
        taken.push_back(item);
    }
    for (const qint32 item : taken)
        ahead_.remove(item);
    shapeChanged();
    return taken;
}

// Places the item last in newParent, which must be neither the item nor anything below it, or the
// chain would no longer end at the top level.
void ItemRecords::move(qint32 id, qint32 newParent) {
    detach(id);
    Children& siblings = ordered(newParent);
    // Fetched and given its new parent only after newParent has been read. The read may move the
    // records, and fill() skips an item still under its old parent, so it is not listed twice even
    // if the store already has it here.
    Record& r = record(id);
    r.parent = newParent;
    r.row = qint32(siblings.list.size());
    siblings.list.push_back(slotOf(id));
    shapeChanged();
}

// Adds the new characters at the end of names_ and leaves the old ones unused until the next load.
// The item keeps its row until the folder is sorted again.
void ItemRecords::setText(qint32 id, const QString& text) {
    const QStringView cut = QStringView(text).left(LongestText);
    Record& r = record(id);
    r.nameAt = quint32(names_.size());
    r.nameLength = quint16(cut.size());
    names_.insert(names_.end(), cut.utf16(), cut.utf16() + cut.size());
}

// The kind decides whether picturesInOrder() lists the item, so this counts as a change of shape,
// unlike a new text or bookmark.
void ItemRecords::setKind(qint32 id, TItemKind kind) {
    record(id).kind = quint8(kind);
    shapeChanged();
}

void ItemRecords::setBookmarked(qint32 id, bool value) {
    record(id).bookmarked = value;
}

// An empty text removes the entry, so passwords_ holds only items that have one.
void ItemRecords::setPassword(qint32 id, const QString& stored) {
    if (stored.isEmpty())
        passwords_.remove(id);
    else
        passwords_.insert(id, stored);
}

// Lists not yet ordered are left alone, as ordered() sorts them at first use.
void ItemRecords::reorder() {
    for (auto& [parent, children] : children_)
        if (children->ordered)
            sortChildren(*children);
    shapeChanged();
}

std::vector<qint32> ItemRecords::orderedParents() const {
    std::vector<qint32> parents;
    for (const auto& [parent, children] : children_)
        if (children->ordered)
            parents.push_back(parent);
    return parents;
}

// Gives slots, not ids, of all pictures in tree order. The walk may read and sort folders, so the
// first call after a change can be slow.
const std::vector<quint32>& ItemRecords::picturesInOrder() {
    if (!picturesValid_) {
        std::vector<quint32> pictures;
        pictures.reserve(pictures_.capacity());
        forEachBelow(Root, [&](qint32 id, TItemKind kind, QStringView) {
            if (kind == ikPicture)
                pictures.push_back(slotOf(id));
        });
        pictures_ = std::move(pictures);
        // The walk ordered folders on its way; nothing moved since it began.
        // A walk that could not read every folder is made again next time.
        picturesValid_ = !deferred_;
    }
    return pictures_;
}

// An estimate by capacity, so slots and characters left unused by remove() and setText() count
// too. A password of 8 characters adds 32 bytes to the size of its QString.
qint64 ItemRecords::bytesHeld() const {
    // QHash keeps an entry (8 bytes here) and about one offset byte per
    // bucket, with at least as many buckets as entries.
    qint64 bytes = qint64(records_.capacity() * sizeof(Record)) +
                   qint64(index_.capacity()) * (8 + 1) +
                   qint64(names_.capacity() * sizeof(char16_t)) +
                   qint64(pictures_.capacity() * sizeof(quint32));
    for (const auto& [parent, children] : children_)
        bytes += qint64(children->list.capacity() * sizeof(quint32)) + qint64(sizeof(Children)) +
                 qint64(sizeof(void*) * 4); // the map's node, about
    for (auto it = passwords_.cbegin(); it != passwords_.cend(); ++it)
        bytes += qint64(sizeof(QString) + 16 + it->size() * 2);
    return bytes;
}
