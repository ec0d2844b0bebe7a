#include "catalogue/ItemRecords.h"

#include "platform/NameCollation.h"
#include "store/ItemRows.h"

#include <algorithm>
#include <QCollator>
#include <QCollatorSortKey>

namespace {

const QCollator& Collator() {
    static const QCollator collator = NameCollator();
    return collator;
}

// Names longer than a record can say are cut; no file name comes near.
constexpr qsizetype LongestText = 0xffff;

} // namespace

void ItemRecords::clear() {
    records_.clear();
    index_.clear();
    names_.clear();
    children_.clear();
    passwords_.clear();
}

void ItemRecords::load(const std::vector<CatalogueEntry>& entries,
                       std::vector<qint32>* bookmarked) {
    clear();
    // Where each parent's rows begin and end in entries.
    QHash<qint32, std::pair<size_t, size_t>> ranges;
    for (size_t i = 0; i < entries.size();) {
        size_t end = i;
        while (end < entries.size() && entries[end].pid == entries[i].pid)
            ++end;
        ranges.insert(entries[i].pid, {i, end});
        i = end;
    }
    // Depth first from the top level with a stack of its own, each subtree
    // before its next sibling: the bookmarks' order.
    struct Level {
        qint32 parent;
        size_t next;
        size_t end;
    };
    std::vector<Level> stack;
    const auto push = [&](qint32 parent) {
        const auto found = ranges.constFind(parent);
        if (found == ranges.cend())
            return false;
        stack.push_back({parent, found->first, found->second});
        return true;
    };
    push(Root);
    records_.reserve(entries.size());
    index_.reserve(entries.size());
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.end) {
            stack.pop_back();
            continue;
        }
        const CatalogueEntry& e = entries[level.next++];
        const quint32 slot = addRecord(e.id, e.pid, e.fname, e.folder, Loading);
        Children& siblings = children_[e.pid];
        records_[slot].row = qint32(siblings.list.size());
        siblings.list.push_back(slot);
        records_[slot].bookmarked = e.bmark;
        if (!e.pass.isEmpty())
            passwords_.insert(e.id, e.pass);
        if (e.bmark && bookmarked)
            bookmarked->push_back(e.id);
        if (e.id != Root && push(e.id))
            records_[slot].parentOfSome = true;
    }
    // Made in the walk's order, sorted once here.
    std::sort(index_.begin(), index_.end());
    records_.shrink_to_fit();
    names_.shrink_to_fit();
    for (Children& children : children_)
        children.list.shrink_to_fit();
}

quint32 ItemRecords::addRecord(qint32 id, qint32 parent, QStringView text, TItemKind kind,
                               bool loading) {
    text = text.left(LongestText);
    const auto at = quint32(names_.size());
    names_.insert(names_.end(), text.utf16(), text.utf16() + text.size());
    const auto slot = quint32(records_.size());
    records_.push_back({id, parent, at, 0, qint32(kind), quint16(text.size()), false, false});
    if (loading || index_.empty() || index_.back().first < id)
        index_.emplace_back(id, slot);
    else
        index_.insert(std::lower_bound(index_.begin(), index_.end(), std::pair(id, 0u)),
                      {id, slot});
    return slot;
}

quint32 ItemRecords::slotOf(qint32 id) const {
    const auto found = std::lower_bound(index_.begin(), index_.end(), std::pair(id, 0u));
    return found != index_.end() && found->first == id ? found->second : NoSlot;
}

const ItemRecords::Record& ItemRecords::record(qint32 id) const {
    return records_[slotOf(id)];
}

ItemRecords::Record& ItemRecords::record(qint32 id) {
    return records_[slotOf(id)];
}

QStringView ItemRecords::textView(qint32 id) const {
    const Record& r = record(id);
    return QStringView(names_.data() + r.nameAt, r.nameLength);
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
    return found == children_.end() ? nullptr : &*found;
}

bool ItemRecords::hasChildren(qint32 parent) const {
    const auto found = children_.constFind(parent);
    return found != children_.cend() && !found->list.empty();
}

bool ItemRecords::isOrdered(qint32 parent) const {
    const auto found = children_.constFind(parent);
    return found == children_.cend() || found->ordered;
}

ItemRecords::Children& ItemRecords::listOf(qint32 parent) {
    const auto found = children_.find(parent);
    if (found != children_.end())
        return *found;
    if (contains(parent))
        record(parent).parentOfSome = true;
    return children_[parent];
}

ItemRecords::Children& ItemRecords::ordered(qint32 parent) {
    Children& children = listOf(parent);
    if (!children.ordered) {
        sortChildren(children);
        children.ordered = true;
    }
    return children;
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
    for (const quint32 slot : children.list) {
        const Record& r = records_[slot];
        keyed.push_back(
            {r.kind == ikPicture,
             Collator().sortKey(QStringView(names_.data() + r.nameAt, r.nameLength).toString()),
             slot});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        if (a.picture != b.picture)
            return b.picture;
        return a.key.compare(b.key) < 0;
    });
    for (size_t i = 0; i < keyed.size(); ++i)
        children.list[i] = keyed[i].slot;
    numberRows(children, 0);
}

void ItemRecords::numberRows(const Children& children, size_t from) {
    for (size_t i = from; i < children.list.size(); ++i)
        records_[children.list[i]].row = qint32(i);
}

int ItemRecords::childCount(qint32 parent) {
    const Children* children = childrenOf(parent);
    return children ? int(ordered(parent).list.size()) : 0;
}

qint32 ItemRecords::childAt(qint32 parent, int row) {
    const Children& children = ordered(parent);
    return records_[children.list[size_t(row)]].id;
}

int ItemRecords::rowOf(qint32 id) {
    ordered(parentOf(id));
    return record(id).row;
}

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

int ItemRecords::append(qint32 parent, qint32 id, const QString& text, TItemKind kind) {
    Children& siblings = ordered(parent);
    const quint32 slot = addRecord(id, parent, text, kind);
    records_[slot].row = qint32(siblings.list.size());
    siblings.list.push_back(slot);
    return records_[slot].row;
}

void ItemRecords::detach(qint32 id) {
    Record& r = record(id);
    Children& siblings = ordered(r.parent);
    const auto at = size_t(r.row);
    siblings.list.erase(siblings.list.begin() + qsizetype(at));
    numberRows(siblings, at);
}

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
    detach(id);
    for (const qint32 gone : taken) {
        // The record's slot stays unused, its name's characters too, until the next load.
        index_.erase(std::lower_bound(index_.begin(), index_.end(), std::pair(gone, 0u)));
        children_.remove(gone);
        passwords_.remove(gone);
    }
    return taken;
}

void ItemRecords::move(qint32 id, qint32 newParent) {
    detach(id);
    Children& siblings = ordered(newParent);
    Record& r = record(id);
    r.parent = newParent;
    r.row = qint32(siblings.list.size());
    siblings.list.push_back(slotOf(id));
}

void ItemRecords::setText(qint32 id, const QString& text) {
    const QStringView cut = QStringView(text).left(LongestText);
    Record& r = record(id);
    r.nameAt = quint32(names_.size());
    r.nameLength = quint16(cut.size());
    names_.insert(names_.end(), cut.utf16(), cut.utf16() + cut.size());
}

void ItemRecords::setKind(qint32 id, TItemKind kind) {
    record(id).kind = qint32(kind);
}

void ItemRecords::setBookmarked(qint32 id, bool value) {
    record(id).bookmarked = value;
}

void ItemRecords::setPassword(qint32 id, const QString& stored) {
    if (stored.isEmpty())
        passwords_.remove(id);
    else
        passwords_.insert(id, stored);
}

void ItemRecords::reorder() {
    for (Children& children : children_)
        if (children.ordered)
            sortChildren(children);
}

std::vector<qint32> ItemRecords::orderedParents() const {
    std::vector<qint32> parents;
    for (auto it = children_.cbegin(); it != children_.cend(); ++it)
        if (it->ordered)
            parents.push_back(it.key());
    return parents;
}

qint64 ItemRecords::bytesHeld() const {
    qint64 bytes = qint64(records_.capacity() * sizeof(Record)) +
                   qint64(index_.capacity() * sizeof(index_[0])) +
                   qint64(names_.capacity() * sizeof(char16_t));
    for (const Children& children : children_)
        bytes += qint64(children.list.capacity() * sizeof(quint32)) + qint64(sizeof(Children)) +
                 2 * qint64(sizeof(qint32)); // the hash's own share, about
    for (auto it = passwords_.cbegin(); it != passwords_.cend(); ++it)
        bytes += qint64(sizeof(QString) + 16 + it->size() * 2);
    return bytes;
}
