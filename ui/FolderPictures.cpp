#include "ui/FolderPictures.h"

#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/ItemRec.h"

#include <cstdlib>

namespace {

// The selected node is nearly always the one asked for; any other is looked up.
TItemNode* NodeOf(const TCatalogueTree& tree, qint32 id) {
    if (TItemNode* current = AsItemNode(tree.currentItem()); current && current->rec()->ID == id)
        return current;
    for (const TCatalogueTree::ListedNode& listed : tree.nodesInOrder())
        if (TItemNode* node = AsItemNode(listed.node); node && node->rec()->ID == id)
            return node;
    return nullptr;
}

} // namespace

PictureNeighbour TreePictureNeighbour(const Catalogue& catalogue) {
    return [&catalogue](qint32 currentId, int step) -> std::optional<qint32> {
        const TCatalogueTree& tree = *catalogue.tree();
        TItemNode* node = NodeOf(tree, currentId);
        if (!node || node->isFolder() || step == 0)
            return std::nullopt;
        QTreeWidgetItem* folder = node->parent();
        const auto at = [&](int i) {
            return AsItemNode(folder ? folder->child(i) : tree.topLevelItem(i));
        };
        const int count = folder ? folder->childCount() : tree.topLevelItemCount();
        const int direction = step > 0 ? 1 : -1;
        int left = std::abs(step);
        int i = folder ? folder->indexOfChild(node) : tree.indexOfTopLevelItem(node);
        for (i += direction; i >= 0 && i < count; i += direction) {
            const TItemNode* other = at(i);
            if (other && !other->isFolder() && --left == 0)
                return other->rec()->ID;
        }
        return std::nullopt;
    };
}

SelectItem TreeSelectItem(Catalogue& catalogue) {
    return [&catalogue](qint32 id) {
        if (TItemNode* node = NodeOf(*catalogue.tree(), id))
            catalogue.SelectCatalogueNode(node);
    };
}
