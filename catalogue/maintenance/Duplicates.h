#pragma once

#include "catalogue/maintenance/CatalogueTree.h"

#include <functional>
#include <QString>
#include <vector>

class Database;
class LockedFolders;
struct WorkControl;

struct DuplicatesFound {
    // Each group's pictures have the same bytes; groups by their lowest ID.
    std::vector<std::vector<const TreeItem*>> groups;
    qint64 spareBytes = 0; // what every copy but one takes
    qint64 damaged = 0;
};

// Pictures stored more than once, by their bytes (BLAKE2b, read through the
// page check); only pictures of the same size are read. What lies behind a
// lock not admitted is left out. A damaged picture goes to onDamaged with
// its error and is not compared.
DuplicatesFound
FindDuplicates(Database& db, const CatalogueTree& tree, const LockedFolders& locks,
               const WorkControl& work,
               const std::function<void(const TreeItem&, const QString&)>& onDamaged);
