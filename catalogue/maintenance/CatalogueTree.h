#pragma once

#include "store/TreeRows.h"

#include <QString>
#include <unordered_map>
#include <vector>

class Database;

using TreeItem = TreeRow;

// The whole tree by its names: what every maintenance job walks. Memory is
// the names' and nothing of the pictures.
class CatalogueTree {
public:
    static CatalogueTree Read(Database& db);

    const std::vector<TreeItem>& items() const { return items_; }
    const TreeItem* find(qint32 id) const;
    // The children of a folder (0 for the top level), folders first, then by
    // name in the program's collation (as the window orders them), then by ID.
    const std::vector<const TreeItem*>& children(qint32 id) const;
    // "相册/2019/海边.jpg": the names from the top down, a picture with its
    // extension. A missing parent shows as "?", a cycle ends the walk.
    QString path(const TreeItem& item) const;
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

// A name from the catalogue as it may stand in a line of text: control
// characters, which a terminal takes as commands, the marks that turn the
// direction of the text after them, and the backslash written as \x1b,
// \u202e, \\ (as JSON writes them), so that a name can neither act on a
// terminal nor forge a line.
QString NameText(const QString& name);
// The same for a whole text, whose line breaks and backslashes stay.
QString TerminalText(const QString& text);
// The path (escaped) and the ID, as every message names an item.
QString ItemLabel(const CatalogueTree& tree, const TreeItem& item);
// "12.3 MB" for a byte count.
QString SizeText(qint64 bytes);
