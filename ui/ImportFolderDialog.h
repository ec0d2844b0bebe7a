#pragma once

#include <QDialog>

class CatalogueTreeModel;
class CatalogueView;
class QDialogButtonBox;
class QSortFilterProxyModel;
class QTreeView;

// Where pictures opened from the file manager go when the window has no
// folder to take them: the catalogue's folders as a tree, one to choose. A
// folder opens only through the catalogue's gate, as in the catalogue tree,
// so a locked one shows what it holds after its password.
class TImportFolderDialog : public QDialog {
public:
    // shown: the window's view of the catalogue, whose gate opens folders.
    TImportFolderDialog(CatalogueTreeModel& catalogue, CatalogueView& shown, QWidget* parent);

    // The folder chosen; 0 when none.
    qint32 chosenFolder() const;
    // The row of a folder in FolderTree (for a test that chooses one).
    QModelIndex indexOf(qint32 folder) const;

    QTreeView* FolderTree;
    QDialogButtonBox* Buttons;

private:
    void gateExpanded(const QModelIndex& index);

    CatalogueTreeModel& catalogue_;
    CatalogueView& shown_;
    QSortFilterProxyModel* folders_;
    bool following_ = false;
};
