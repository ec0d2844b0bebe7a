#pragma once

#include <QTreeWidget>

// The tree's selected node, or null. A tree view keeps a current item even
// when nothing is selected (it sets one when it takes the focus): only a
// selected current item counts as the user's selection.
inline QTreeWidgetItem* SelectedNode(const QTreeWidget* tree) {
    QTreeWidgetItem* current = tree->currentItem();
    return current && current->isSelected() ? current : nullptr;
}
