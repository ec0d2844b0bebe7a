#pragma once

#include "store/ItemRows.h"

#include <QHash>
#include <span>
#include <vector>

// The rows of one pass over the catalogue, looked up by parent: the children
// of a parent in the order the store delivers them (by ID).
class CatalogueChildren {
public:
    // entries must be ordered by parent ID, then by ID. They are kept here,
    // so the spans handed out live as long as this object.
    explicit CatalogueChildren(std::vector<CatalogueEntry> entries) : entries_(std::move(entries)) {
        for (size_t i = 0; i < entries_.size();) {
            size_t end = i;
            while (end < entries_.size() && entries_[end].pid == entries_[i].pid)
                ++end;
            ranges_.insert(entries_[i].pid, {i, end});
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
    std::vector<CatalogueEntry> entries_;
    QHash<qint32, std::pair<size_t, size_t>> ranges_;
};
