#pragma once

#include "store/ItemKind.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

struct CatalogueEntry;

// The catalogue's items in memory, compact and keyed by ID: no picture bytes,
// no notes, one shared buffer for the names. Each folder's children are put
// in order (folders first, then names in the locale's collation) the first
// time anyone asks for them, with collation keys made for that folder alone
// and dropped once it is sorted; later additions go last, as a tree does.
class ItemRecords {
public:
    // The parent ID of the top level.
    static constexpr qint32 Root = 0;

    // entries ordered by parent, then ID. Only what hangs below the top level
    // is kept: rows whose parent is missing or that form a loop are left out.
    // bookmarked receives the IDs with a bookmark, each subtree before its
    // next sibling, siblings by ID.
    void load(const std::vector<CatalogueEntry>& entries, std::vector<qint32>* bookmarked);
    void clear();

    bool contains(qint32 id) const { return slotOf(id) != NoSlot; }
    qsizetype size() const { return qsizetype(index_.size()); }
    QString text(qint32 id) const;
    QStringView textView(qint32 id) const;
    TItemKind kind(qint32 id) const;
    bool isFolder(qint32 id) const { return kind(id) != ikPicture; }
    qint32 parentOf(qint32 id) const;
    bool isBookmarked(qint32 id) const;
    // A folder with a stored password; empty for none.
    QString password(qint32 id) const { return passwords_.value(id); }

    // Whether a folder has children, without ordering them.
    bool hasChildren(qint32 parent) const;
    int childCount(qint32 parent);
    qint32 childAt(qint32 parent, int row);
    // The item's row among its siblings.
    int rowOf(qint32 id);
    // Whether folder is id or lies above it.
    bool isAbove(qint32 folder, qint32 id) const;

    // Appends an item as the last child of parent (ordering its siblings
    // first). Returns its row.
    int append(qint32 parent, qint32 id, const QString& text, TItemKind kind);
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
    // them: visit(id, kind, text).
    template <class Visit> void forEachBelow(qint32 parent, Visit&& visit);

    // Memory held, for the benchmarks.
    qint64 bytesHeld() const;

private:
    static constexpr quint32 NoSlot = 0xffffffffu;
    struct Record {
        qint32 id;
        qint32 parent;
        quint32 nameAt;
        qint32 row;
        qint32 kind;
        quint16 nameLength;
        bool bookmarked;
        // A list of children was made for it (a walk need not look for one).
        bool parentOfSome;
    };
    struct Children {
        std::vector<quint32> list;
        bool ordered = false;
    };

    quint32 slotOf(qint32 id) const;
    const Record& record(qint32 id) const;
    Record& record(qint32 id);
    static constexpr bool Loading = true;
    quint32 addRecord(qint32 id, qint32 parent, QStringView text, TItemKind kind,
                      bool loading = false);
    Children* childrenOf(qint32 parent);
    // The parent's list of children, made when it has none yet.
    Children& listOf(qint32 parent);
    Children& ordered(qint32 parent);
    void sortChildren(Children& children);
    void numberRows(const Children& children, size_t from);
    void detach(qint32 id);

    std::vector<Record> records_;
    // (ID, slot) by ID: new IDs come from above the largest, so this stays sorted cheaply.
    std::vector<std::pair<qint32, quint32>> index_;
    std::vector<char16_t> names_;
    QHash<qint32, Children> children_;
    QHash<qint32, QString> passwords_;
};

template <class Visit> void ItemRecords::forEachBelow(qint32 parent, Visit&& visit) {
    // Each level's children are found once, not once per item: a pass over
    // every item costs about what a loop over an array of names does.
    struct Level {
        const Children* children;
        size_t next;
    };
    std::vector<Level> stack;
    const auto push = [&](qint32 folder) {
        if (childrenOf(folder))
            stack.push_back({&ordered(folder), 0});
    };
    push(parent);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children->list.size()) {
            stack.pop_back();
            continue;
        }
        const Record& r = records_[level.children->list[level.next++]];
        visit(r.id, TItemKind(r.kind), QStringView(names_.data() + r.nameAt, r.nameLength));
        if (r.parentOfSome && r.id != Root)
            push(r.id);
    }
}
