#pragma once

#include "store/ItemRows.h"

#include <QHash>
#include <span>

// The rows of one pass over the catalogue, looked up by parent: the children
// of a parent in the order the store delivers them (by ID).
class CatalogueChildren {
public:
    // entries must be ordered by parent ID, then by ID.
    explicit CatalogueChildren(const std::vector<CatalogueEntry>& entries) : entries_(entries) {
        for (size_t i = 0; i < entries.size();) {
            size_t end = i;
            while (end < entries.size() && entries[end].pid == entries[i].pid)
                ++end;
            ranges_.insert(entries[i].pid, {i, end});
            i = end;
        }
    }

    std::span<const CatalogueEntry> of(qint32 parentId) const {
        const auto found = ranges_.constFind(parentId);
        if (found == ranges_.cend())
            return {};
        return std::span(entries_).subspan(found->first, found->second - found->first);
    }

private:
    const std::vector<CatalogueEntry>& entries_;
    QHash<qint32, std::pair<size_t, size_t>> ranges_;
};
