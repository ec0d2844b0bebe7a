#pragma once

#include <QString>
#include <unordered_map>
#include <vector>

class Database;

// One row as the tool needs it: the tree's columns and the picture's size,
// never its bytes or the note.
struct TreeItem {
    qint32 id = 0;
    qint32 pid = 0;
    QString name;
    QString ext;
    int kind = 0;
    QString pass;
    QString picType; // SQLite's type of Pic: "blob", "null", ...
    qint64 picBytes = 0;

    bool isFolder() const { return kind != 0; }
    bool isLocked() const { return kind == 2; }
};

// The whole tree by its names: what every command walks. Memory is the
// names' and nothing of the pictures.
class CatalogueTree {
public:
    static CatalogueTree Read(Database& db);

    const std::vector<TreeItem>& items() const { return items_; }
    const TreeItem* find(qint32 id) const;
    // The children of a folder (0 for the top level), folders first, then by
    // name without regard to letter case, then by ID.
    const std::vector<const TreeItem*>& children(qint32 id) const;
    // "相册/2019/海边.jpg": the names from the top down, a picture with its
    // extension. A missing parent shows as "?", a cycle ends the walk.
    QString path(const TreeItem& item) const;
    // The path (escaped for the terminal) and the ID, as every message names an item.
    QString label(const TreeItem& item) const;
    // Whether the chain of parents ends at the top level; the tree cannot
    // show an item whose chain ends at a missing parent or in a cycle.
    bool reachable(const TreeItem& item) const { return placeOf(item) == Place::Shown; }
    // Whether following parents from item comes back to it.
    bool inCycle(const TreeItem& item) const { return placeOf(item) == Place::InCycle; }

private:
    // Where the chain of an item's parents ends, found for all items at once
    // when the tree is read: each chain is walked once, however deep the tree.
    enum class Place : unsigned char { Unknown, Walking, Shown, Lost, InCycle, BelowCycle };
    Place placeOf(const TreeItem& item) const { return places_[size_t(&item - items_.data())]; }
    void placeItems();

    std::vector<TreeItem> items_;
    std::vector<Place> places_;
    std::unordered_map<qint32, size_t> byId_;
    std::unordered_map<qint32, std::vector<const TreeItem*>> children_;
};
