/*
 * Finds the picture a number of steps away, either among one folder's pictures in the tree or
 * along the rows of a list. Both makers return a closure that holds only a reference and looks the
 * items up afresh at each call, so changes between calls count. The walk along a list uses
 * OpenToView to pass over whatever a closed lock hides.
 */
#include "catalogue/FolderPictures.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"

#include <algorithm>
#include <cstdlib>

PictureNeighbour TreePictureNeighbour(CatalogueItems& items) {
    return [&items](qint32 currentId, int step) -> std::optional<qint32> {
        if (!items.contains(currentId) || items.isFolder(currentId) || step == 0)
            return std::nullopt;
        const std::vector<qint32> pictures = items.picturesOf(items.parentOf(currentId));
        const auto at = std::find(pictures.begin(), pictures.end(), currentId);
        if (at == pictures.end())
            return std::nullopt;
        // A step past an end is refused, not shortened: from index 3 of five pictures, step 2
        // gives 5 and so none.
        const std::ptrdiff_t to = (at - pictures.begin()) + step;
        if (to < 0 || to >= std::ptrdiff_t(pictures.size()))
            return std::nullopt;
        return pictures[size_t(to)];
    };
}

bool OpenToView(const CatalogueView& shown, qint32 id) {
    const CatalogueItems& items = shown.items();
    for (qint32 at = items.lockAbove(id); at; at = items.lockAbove(at))
        if (!shown.isOpen(at))
            return false;
    return true;
}

ListedNeighbour ListedPictureNeighbour(CatalogueView& shown) {
    return [&shown](ListKind list, int row, int step) -> std::optional<int> {
        CatalogueItems& items = shown.items();
        const std::vector<ListedItem>& entries = items.listed(list);
        const int count = int(entries.size());
        if (step == 0 || row < 0 || row >= count)
            return std::nullopt;
        const int direction = step > 0 ? 1 : -1;
        // Only rows that qualify use up a step: in picture, folder, picture, step 1 from row 0
        // gives row 2.
        int left = std::abs(step);
        for (int at = row + direction; at >= 0 && at < count; at += direction) {
            const qint32 id = items.itemOf(entries[size_t(at)]);
            if (!id || !items.contains(id) || items.isFolder(id) || !OpenToView(shown, id))
                continue;
            if (--left == 0)
                return at;
        }
        return std::nullopt;
    };
}
