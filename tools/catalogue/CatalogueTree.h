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
    // The path and the ID, as every message names an item.
    QString label(const TreeItem& item) const;
    // Items whose chain of parents does not end at the top level (a missing
    // parent or a cycle); the tree cannot show them.
    bool reachable(const TreeItem& item) const;
    // Whether following parents from item comes back to it.
    bool inCycle(const TreeItem& item) const;

private:
    std::vector<TreeItem> items_;
    std::unordered_map<qint32, size_t> byId_;
    std::unordered_map<qint32, std::vector<const TreeItem*>> children_;
};
