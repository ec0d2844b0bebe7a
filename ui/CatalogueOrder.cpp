#include "ui/CatalogueOrder.h"

#include "ui/ItemRec.h"

int CompareNodes(const TItemNode& a, const TItemNode& b) {
    if (a.isFolder() && !b.isFolder())
        return -1;
    if (!a.isFolder() && b.isFolder())
        return 1;
    // The keys come from the same collator that compares the texts.
    return a.sortKey().compare(b.sortKey());
}
