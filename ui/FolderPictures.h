#pragma once

#include <functional>
#include <optional>
#include <QtGlobal>

class Catalogue;

// The picture step places after a picture (before it for a negative step)
// among the pictures of the same folder, in the catalogue's order; folders,
// locked or not, are passed over and never opened. None past either end, or
// when currentId is not a picture of the catalogue.
using PictureNeighbour = std::function<std::optional<qint32>(qint32 currentId, int step)>;
// Selects an item in the catalogue tree as a command does; its selection shows it.
using SelectItem = std::function<void(qint32 id)>;

// Both over the catalogue's items.
PictureNeighbour TreePictureNeighbour(const Catalogue& catalogue);
SelectItem TreeSelectItem(Catalogue& catalogue);
