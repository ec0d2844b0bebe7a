#pragma once

#include "catalogue/ListedItem.h"

#include <functional>
#include <optional>
#include <QtGlobal>

class CatalogueItems;
class CatalogueView;

// The picture step places after a picture (before it for a negative step)
// among the pictures of the same folder, in the catalogue's order; folders,
// locked or not, are passed over and never opened. None past either end, or
// when currentId is not a picture of the catalogue.
using PictureNeighbour = std::function<std::optional<qint32>(qint32 currentId, int step)>;
// Selects an item in the catalogue tree as a command does; its selection shows it.
using SelectItem = std::function<void(qint32 id)>;

// The row step places after row (before it for a negative step) among the
// entries of a list that show a picture without a question: entries of
// deleted items, folders, and items below a locked folder that is not open
// are passed over. None past either end.
using ListedNeighbour = std::function<std::optional<int>(ListKind list, int row, int step)>;
// Selects a row of a list, which shows its item; never asks for a password.
using SelectListed = std::function<void(ListKind list, int row)>;

// Over the catalogue's items, or what a window shows of them, which must
// outlive what is returned.
PictureNeighbour TreePictureNeighbour(CatalogueItems& items);
ListedNeighbour ListedPictureNeighbour(CatalogueView& shown);
// Whether every locked folder above id is open, so that id shows unasked.
bool OpenToView(const CatalogueView& shown, qint32 id);
