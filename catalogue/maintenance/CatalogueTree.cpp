/*
 * Loads every row of the tree once, indexes the rows by ID and by parent, sorts each folder's
 * children and settles where each item's chain of parents ends. Lookups, child lists and paths are
 * then answered from memory without the database. The child lists point into the item vector and
 * the places run parallel to it, so both hold only while that vector stays as read. The text
 * functions at the end turn names, paths and byte counts into printable text.
 */
#include "catalogue/maintenance/CatalogueTree.h"

#include "platform/NameCollation.h"

#include <algorithm>
#include <QCollator>
#include <QCollatorSortKey>
#include <QStringList>
#include <unordered_set>

CatalogueTree CatalogueTree::Read(Database& db) {
    CatalogueTree tree;
    // All rows must be in place before the next steps: children_ keeps pointers into this vector,
    // which growing or reordering it would break.
    tree.items_ = ReadTreeRows(db);
    for (size_t i = 0; i < tree.items_.size(); ++i)
        tree.byId_.emplace(tree.items_[i].id, i);
    for (const TreeItem& item : tree.items_)
        tree.children_[item.pid].push_back(&item);
    // Each name's collation key made once, as the window sorts a folder.
    const QCollator collator = NameCollator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(tree.items_.size());
    for (const TreeItem& item : tree.items_)
        keys.push_back(collator.sortKey(item.name));
    const auto keyOf = [&](const TreeItem* item) -> const QCollatorSortKey& {
        // The keys stand in the order of items_, so an item's offset in that vector finds its key;
        // a pointer to a copy of an item would not work here.
        return keys[size_t(item - tree.items_.data())];
    };
    for (auto& [pid, list] : tree.children_)
        std::stable_sort(list.begin(), list.end(), [&](const TreeItem* a, const TreeItem* b) {
            if (a->isFolder() != b->isFolder())
                return a->isFolder();
            const int byName = keyOf(a).compare(keyOf(b));
            // Names that collate as equal fall back to the ID, so their order does not depend on
            // how the rows were read.
            return byName != 0 ? byName < 0 : a->id < b->id;
        });
    tree.placeItems();
    return tree;
}

// Walks up from each item not yet placed until the end is known, then gives that end to the whole
// chain. With parents 5→6→7→6, the walk from 5 meets 6 again at chain position 1: 6 and 7 become
// InCycle, and 5 becomes BelowCycle.
void CatalogueTree::placeItems() {
    places_.assign(items_.size(), Place::Unknown);
    std::vector<size_t> chain;
    // An entry means something only while its item is Walking, so nothing is reset between walks.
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
                // The cycle's members leave the chain here, or the loop after the walk would
                // overwrite their InCycle with BelowCycle.
                chain.resize(onChainAt[up]);
                end = Place::BelowCycle;
                break;
            }
            if (places_[up] != Place::Unknown) {
                // An item that leads into a known cycle is not part of it; any other end passes
                // down unchanged.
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

// An unknown ID and a folder without children give the same empty list, static so that the
// returned reference stays valid.
const std::vector<const TreeItem*>& CatalogueTree::children(qint32 id) const {
    static const std::vector<const TreeItem*> none;
    const auto it = children_.find(id);
    return it == children_.end() ? none : it->second;
}

QString CatalogueTree::path(const TreeItem& item) const {
    QStringList names{item.isFolder() ? item.name : item.name + item.ext};
    std::unordered_set<qint32> seen{item.id};
    for (qint32 pid = item.pid; pid != 0;) {
        const TreeItem* parent = find(pid);
        if (!parent) {
            names.prepend(QStringLiteral("?"));
            break;
        }
        // In a cycle each name appears once: for 1→2→1 the path of item 1 is the names of 2 and 1,
        // then the walk ends.
        if (!seen.insert(pid).second)
            break;
        names.prepend(parent->isFolder() ? parent->name : parent->name + parent->ext);
        pid = parent->pid;
    }
    return names.join(QLatin1Char('/'));
}

namespace {

bool Disturbs(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c < 0xa0) || (c >= 0x202a && c <= 0x202e) ||
           (c >= 0x2066 && c <= 0x2069);
}

QString Escaped(const QString& text, bool lines) {
    QString escaped;
    escaped.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\\' && !lines)
            escaped += QStringLiteral("\\\\");
        else if (c == U'\n' && lines)
            escaped += QLatin1Char('\n');
        else if (c < 0x80 && Disturbs(c))
            escaped += QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
        else if (Disturbs(c))
            escaped += QStringLiteral("\\u%1").arg(uint(c), 4, 16, QLatin1Char('0'));
        else
            escaped += QString::fromUcs4(&c, 1);
    }
    return escaped;
}

} // namespace

QString NameText(const QString& name) {
    return Escaped(name, false);
}

QString TerminalText(const QString& text) {
    return Escaped(text, true);
}

QString ItemLabel(const CatalogueTree& tree, const TreeItem& item) {
    return QStringLiteral("“%1”（ID %2）").arg(NameText(tree.path(item))).arg(item.id);
}

// Each unit starts at exactly 1024 of the one before: 1023 gives "1023 B", 1024 gives "1.0 KB".
// Nothing goes above GB.
QString SizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    if (bytes < qint64(1024) * 1024 * 1024)
        return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
    return QStringLiteral("%1 GB").arg(double(bytes) / (1024.0 * 1024 * 1024), 0, 'f', 2);
}
