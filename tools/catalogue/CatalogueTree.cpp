/*
 * Reads the rows of PData into memory and arranges them as a tree that can be searched by ID,
 * listed by parent and named by path. Read fills the item list first, then the ID index and the
 * sorted child lists that refer into it, and last classifies each item by where its chain of
 * parents ends. Parent links are not trusted to be sound: they may lead to a missing row or round
 * in a circle, and both the classification and the path building stop in those cases.
 */
#include "tools/catalogue/CatalogueTree.h"

#include "store/Statement.h"
#include "tools/catalogue/Output.h"

#include <algorithm>
#include <QStringList>
#include <unordered_set>

CatalogueTree CatalogueTree::Read(Database& db) {
    CatalogueTree tree;
    // typeof() and length() of Pic are answered from the record's header:
    // no picture's pages are read here.
    Statement select(db, "SELECT ID, PID, FName, Ext, Folder, Pass, typeof(Pic), length(Pic) "
                         "FROM PData ORDER BY ID");
    while (select.step()) {
        TreeItem& item = tree.items_.emplace_back();
        item.id = qint32(select.integer(0));
        item.pid = qint32(select.integer(1));
        item.name = select.text(2);
        item.ext = select.text(3);
        item.kind = int(select.integer(4));
        item.pass = select.text(5);
        item.picType = select.text(6);
        item.picBytes = select.integer(7);
    }
    for (size_t i = 0; i < tree.items_.size(); ++i)
        tree.byId_.emplace(tree.items_[i].id, i);
    // The child lists hold pointers into items_, so they are built only once it has stopped
    // growing; a later insertion could move the items and leave the pointers dangling.
    for (const TreeItem& item : tree.items_)
        tree.children_[item.pid].push_back(&item);
    for (auto& [pid, list] : tree.children_)
        std::stable_sort(list.begin(), list.end(), [](const TreeItem* a, const TreeItem* b) {
            // Folders come before pictures, then names without regard to case, then IDs: "Tea"
            // with ID 9 follows "tea" with ID 4.
            if (a->isFolder() != b->isFolder())
                return a->isFolder();
            const int byName = a->name.compare(b->name, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a->id < b->id;
        });
    tree.placeItems();
    return tree;
}

// Follows parents from each unplaced item until the outcome is known, then gives it to the whole
// chain, so no item is walked twice. With 3 and 4 as each other's parent and 5 under 3, the walk
// from 3 marks 3 and 4 InCycle; 5 then becomes BelowCycle.
void CatalogueTree::placeItems() {
    places_.assign(items_.size(), Place::Unknown);
    std::vector<size_t> chain;
    std::vector<size_t> onChainAt(items_.size());
    for (size_t start = 0; start < items_.size(); ++start) {
        if (places_[start] != Place::Unknown)
            continue;
        chain.clear();
        Place end;
        for (size_t at = start;;) {
            places_[at] = Place::Walking;
            onChainAt[at] = chain.size();
            chain.push_back(at);
            const qint32 pid = items_[at].pid;
            if (pid == 0) {
                end = Place::Shown;
                break;
            }
            const auto parent = byId_.find(pid);
            if (parent == byId_.end()) {
                end = Place::Lost;
                break;
            }
            const size_t up = parent->second;
            if (places_[up] == Place::Walking) {
                // Back on this walk's own chain: from there on it is a cycle.
                for (size_t i = onChainAt[up]; i < chain.size(); ++i)
                    places_[chain[i]] = Place::InCycle;
                // Cuts the cycle off the chain; what remains led into it and lies below it. An
                // item that is its own parent is a cycle of one.
                chain.resize(onChainAt[up]);
                end = Place::BelowCycle;
                break;
            }
            // The parent was settled by an earlier walk, so its place is inherited: below a Lost
            // item everything is Lost too.
            if (places_[up] != Place::Unknown) {
                end = places_[up] == Place::InCycle ? Place::BelowCycle : places_[up];
                break;
            }
            at = up;
        }
        for (const size_t i : chain)
            places_[i] = end;
    }
}

const TreeItem* CatalogueTree::find(qint32 id) const {
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : &items_[it->second];
}

const std::vector<const TreeItem*>& CatalogueTree::children(qint32 id) const {
    // A shared empty list, so that a reference can be returned for an ID without children.
    static const std::vector<const TreeItem*> none;
    const auto it = children_.find(id);
    return it == children_.end() ? none : it->second;
}

QString CatalogueTree::path(const TreeItem& item) const {
    QStringList names{item.isFolder() ? item.name : item.name + item.ext};
    // Ends the climb when an ID comes round again: with 3 and 4 as each other's parent, the path
    // of 3 is the name of 4, then its own. A missing parent shows as a leading "?".
    std::unordered_set<qint32> seen{item.id};
    for (qint32 pid = item.pid; pid != 0;) {
        const TreeItem* parent = find(pid);
        if (!parent) {
            names.prepend(QStringLiteral("?"));
            break;
        }
        if (!seen.insert(pid).second)
            break;
        names.prepend(parent->isFolder() ? parent->name : parent->name + parent->ext);
        pid = parent->pid;
    }
    return names.join(QLatin1Char('/'));
}

QString CatalogueTree::label(const TreeItem& item) const {
    // The ID is added because siblings may share a name and thus a path.
    return QStringLiteral("“%1”（ID %2）").arg(NameText(path(item))).arg(item.id);
}
