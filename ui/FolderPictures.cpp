/*
 * Finds a picture's neighbours within its own folder and selects catalogue items, both handed out
 * as callables that keep a reference to the catalogue, which must therefore outlive them.
 */
#include "ui/FolderPictures.h"

#include "catalogue/CatalogueItems.h"
#include "ui/Catalogue.h"

#include <algorithm>
#include <cstdlib>

PictureNeighbour TreePictureNeighbour(const Catalogue& catalogue) {
    return [&catalogue](qint32 currentId, int step) -> std::optional<qint32> {
        CatalogueItems& items = catalogue.items();
        if (!items.contains(currentId) || items.isFolder(currentId) || step == 0)
            return std::nullopt;
        const std::vector<qint32> pictures = items.picturesOf(items.parentOf(currentId));
        const auto at = std::find(pictures.begin(), pictures.end(), currentId);
        if (at == pictures.end())
            return std::nullopt;
        // Signed, so that stepping before the start shows as negative: from index 1, step -2 gives
        // -1 and no picture.
        const std::ptrdiff_t to = (at - pictures.begin()) + step;
        if (to < 0 || to >= std::ptrdiff_t(pictures.size()))
            return std::nullopt;
        return pictures[size_t(to)];
    };
}

SelectItem TreeSelectItem(Catalogue& catalogue) {
    return [&catalogue](qint32 id) { catalogue.SelectCatalogueNode(id); };
}
