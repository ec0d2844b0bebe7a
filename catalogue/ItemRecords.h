#pragma once

#include "store/ItemKind.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>
#include <unordered_map>
#include <vector>

struct CatalogueEntry;

// The catalogue's items in memory, compact and keyed by ID: no picture bytes,
// no notes, one shared buffer for the names. A folder's children are read
// from the store the first time anyone needs them (a view opening it, a
// walk below it), and put in order (folders first, then names in the
// locale's collation) the first time anyone asks for their order, with
// collation keys made for that folder alone and dropped once it is sorted;
// later additions go last, as a tree does. An item can also be known before
// its folder is read (a bookmark and the folders above it): it then stands
// in no list of children until that folder is read.
class ItemRecords {
public:
    // The parent ID of the top level.
    static constexpr qint32 Root = 0;
    // Reads the rows directly below a folder, by ID.
    using ChildReader = std::function<std::vector<CatalogueEntry>(qint32 parent)>;
    // Reads every row, ordered by parent and then by ID.
    using AllReader = std::function<std::vector<CatalogueEntry>()>;
    // Whether any row hangs below an item.
    using BelowProbe = std::function<bool(qint32 parent)>;

    void setReaders(ChildReader children, AllReader all, BelowProbe below);
    // While the store is closed for a moment nothing is read from it: a
    // folder not in memory shows empty and stays unread, to be read when
    // first needed once the store is back.
    void deferReads(bool defer) { deferred_ = defer; }
    bool readsDeferred() const { return deferred_; }

    // The top level alone (entries by ID); what lies below is read when
    // needed. Only what hangs below the top level is ever kept: rows whose
    // parent is missing or that form a loop are never reached.
    void loadTop(const std::vector<CatalogueEntry>& top);
    // Makes items known ahead of their folders: chains of rows up to the top
    // level, in any order. Rows whose chain does not reach the top level are
    // left out. Returns the IDs made known or known already.
    std::vector<qint32> addChains(const std::vector<CatalogueEntry>& rows);
    void clear();

    bool contains(qint32 id) const { return index_.contains(id); }
    // The items held in memory.
    qsizetype size() const { return qsizetype(index_.size()); }
    QString text(qint32 id) const;
    QStringView textView(qint32 id) const;
    TItemKind kind(qint32 id) const;
    bool isFolder(qint32 id) const { return kind(id) != ikPicture; }
    qint32 parentOf(qint32 id) const;
    bool isBookmarked(qint32 id) const;
    // A folder with a stored password; empty for none.
    QString password(qint32 id) const { return passwords_.value(id); }

    // Whether a folder has children, without reading or ordering them.
    bool hasChildren(qint32 parent) const;
    // Whether the children of parent are in memory.
    bool isRead(qint32 parent) const;
    int childCount(qint32 parent);
    qint32 childAt(qint32 parent, int row);
    // The item's row among its siblings; -1 for an item known ahead of its
    // folder whose row the folder no longer holds.
    int rowOf(qint32 id);
    // Whether folder is id or lies above it.
    bool isAbove(qint32 folder, qint32 id) const;

    // Appends an item as the last child of parent (ordering its siblings
    // first). An item read from the store already (its row was written
    // before) moves to the end instead. Returns its row.
    int append(qint32 parent, qint32 id, const QString& text, TItemKind kind);
    // Whether append(parent, id, ...) would add a row rather than move one;
    // the row it moves from, else -1.
    int rowBeforeAppend(qint32 parent, qint32 id);
    // Takes id and everything below it away; returns the IDs taken, every
    // item after those below it.
    std::vector<qint32> remove(qint32 id);
    // Makes id the last child of newParent.
    void move(qint32 id, qint32 newParent);
    void setText(qint32 id, const QString& text);
    void setKind(qint32 id, TItemKind kind);
    void setBookmarked(qint32 id, bool value);
    void setPassword(qint32 id, const QString& stored);

    // Whether the children of parent are in order already.
    bool isOrdered(qint32 parent) const;
    // Orders again every folder that is in order now (the others order when
    // first asked), keeping equal names where they stand.
    void reorder();
    // The folders whose children are in order now.
    std::vector<qint32> orderedParents() const;

    // Every item below parent, top to bottom as a fully opened tree shows
    // them: visit(id, kind, text). Reads what is not in memory yet (below
    // the top level, all of it in one pass).
    template <class Visit> void forEachBelow(qint32 parent, Visit&& visit);
    // The pictures in the order forEachBelow(Root) gives them, kept until
    // the tree's shape changes: what the search goes through.
    const std::vector<quint32>& picturesInOrder();
    QStringView textAt(quint32 slot) const;
    qint32 idAt(quint32 slot) const { return records_[slot].id; }

    // Memory held, for the benchmarks.
    qint64 bytesHeld() const;

private:
    struct Record {
        qint32 id;
        qint32 parent;
        quint32 nameAt;
        qint32 row;
        quint8 kind;
        bool bookmarked;
        // Its children are in memory (a list was made for it).
        bool read;
        // Whether the store has rows below it, until they are read: Below*.
        quint8 below;
        quint16 nameLength;
    };
    struct Children {
        std::vector<quint32> list;
        bool ordered = false;
    };

    static constexpr quint8 BelowUnknown = 0;
    static constexpr quint8 BelowNone = 1;
    static constexpr quint8 BelowSome = 2;

    quint32 slotOf(qint32 id) const { return index_.value(id); }
    const Record& record(qint32 id) const { return records_[slotOf(id)]; }
    Record& record(qint32 id) { return records_[slotOf(id)]; }
    quint32 addRecord(const CatalogueEntry& entry);
    quint32 addRecord(qint32 id, qint32 parent, QStringView text, TItemKind kind);
    Children* childrenOf(qint32 parent);
    // The parent's list of children, read from the store when it has none yet.
    Children& listOf(qint32 parent);
    Children& ordered(qint32 parent);
    void fill(qint32 parent, Children& children, const std::vector<CatalogueEntry>& entries);
    void readEverything();
    void sortChildren(Children& children);
    void numberRows(const Children& children, size_t from);
    void detach(qint32 id);
    void shapeChanged() { picturesValid_ = false; }

    std::vector<Record> records_;
    QHash<qint32, quint32> index_;
    std::vector<char16_t> names_;
    // Stable addresses: a walk holds lists while it reads more.
    std::unordered_map<qint32, std::unique_ptr<Children>> children_;
    QHash<qint32, QString> passwords_;
    // Items known ahead of their folders and in no list of children yet.
    QSet<qint32> ahead_;
    ChildReader readChildren_;
    AllReader readAll_;
    BelowProbe probeBelow_;
    bool everythingRead_ = false;
    bool deferred_ = false;
    // What listOf gives for a folder it may not read now; empty every time.
    Children unread_;
    std::vector<quint32> pictures_;
    bool picturesValid_ = false;
};

template <class Visit> void ItemRecords::forEachBelow(qint32 parent, Visit&& visit) {
    if (parent == Root)
        readEverything();
    // Each level's children are found once, not once per item: a pass over
    // every item costs about what a loop over an array of names does.
    struct Level {
        const Children* children;
        size_t next;
    };
    std::vector<Level> stack;
    const auto push = [&](qint32 folder) {
        if (hasChildren(folder))
            stack.push_back({&ordered(folder), 0});
    };
    if (parent == Root || contains(parent))
        push(parent);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children->list.size()) {
            stack.pop_back();
            continue;
        }
        const quint32 slot = level.children->list[level.next++];
        const Record& r = records_[slot];
        const qint32 id = r.id;
        // The record's own marks first: most items are pictures without a list.
        const bool below = id != Root && (r.read || r.below != BelowNone);
        visit(id, TItemKind(r.kind), textAt(slot));
        if (below)
            push(id);
    }
}
