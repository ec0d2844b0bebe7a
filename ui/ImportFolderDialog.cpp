/*
 * Lets the user choose a folder from a tree filtered out of the catalogue's model. Indexes in
 * FolderTree belong to the filter, so they are mapped to the source before an id is read and
 * mapped back to find a row. Expanding a row goes through gateExpanded, which asks the catalogue
 * view to open the folder; the view's folderOpened signal in turn expands the row here. following_
 * marks the dialog's own expanding and collapsing, so that it does not run through the gate again.
 */
#include "ui/ImportFolderDialog.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ItemRoles.h"
#include "ui/KindIcons.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSortFilterProxyModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Only folders receive pictures.
class FoldersOnly : public QSortFilterProxyModel {
public:
    FoldersOnly(CatalogueTreeModel& catalogue, QObject* parent)
        : QSortFilterProxyModel(parent), items_(catalogue.items()) {
        setSourceModel(&catalogue);
    }

    // Replaces only the icon. The kind is asked through the same index, which comes back here with
    // KindRole and goes on to the source model.
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == Qt::DecorationRole)
            return KindIcon(TItemKind(index.data(KindRole).toInt()));
        return QSortFilterProxyModel::data(index, role);
    }

protected:
    // row and parent are the source model's, so the id can be read without mapping.
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex item = sourceModel()->index(row, 0, parent);
        return item.isValid() && items_.isFolder(CatalogueTreeModel::idOf(item));
    }

private:
    CatalogueItems& items_;
};

} // namespace

TImportFolderDialog::TImportFolderDialog(CatalogueTreeModel& catalogue, CatalogueView& shown,
                                         QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), shown_(shown),
      folders_(new FoldersOnly(catalogue, this)) {
    setObjectName(QStringLiteral("ImportFolderDialog"));
    setWindowTitle(QStringLiteral("选择导入的目录"));
    resize(320, 400);

    FolderTree = new QTreeView(this);
    FolderTree->setObjectName(QStringLiteral("FolderTree"));
    FolderTree->setHeaderHidden(true);
    FolderTree->setSelectionMode(QAbstractItemView::SingleSelection);
    FolderTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FolderTree->setModel(folders_);

    Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    Buttons->setObjectName(QStringLiteral("Buttons"));
    QPushButton* ok = Buttons->button(QDialogButtonBox::Ok);
    // Nothing is selected yet, so OK waits for a selection that yields a folder id other than 0.
    ok->setEnabled(false);
    connect(Buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // setModel() creates the selection model, so this connection has to come after it.
    connect(FolderTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, ok] { ok->setEnabled(chosenFolder() != 0); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(FolderTree);
    layout->addWidget(Buttons);

    connect(FolderTree, &QTreeView::expanded, this, &TImportFolderDialog::gateExpanded);
    // Follows folders opened elsewhere in the window. A folder without a row here gives an invalid
    // index and is ignored. With the dialog as context, the connection ends when the dialog does.
    connect(&shown, &CatalogueView::folderOpened, this, [this](qint32 folder) {
        const QModelIndex at = indexOf(folder);
        if (at.isValid() && !FolderTree->isExpanded(at)) {
            const QScopedValueRollback quiet(following_, true);
            FolderTree->expand(at);
        }
    });
}

qint32 TImportFolderDialog::chosenFolder() const {
    const QModelIndexList chosen = FolderTree->selectionModel()->selectedRows();
    if (chosen.isEmpty())
        return 0;
    return CatalogueTreeModel::idOf(folders_->mapToSource(chosen.first()));
}

QModelIndex TImportFolderDialog::indexOf(qint32 folder) const {
    return folders_->mapFromSource(catalogue_.indexOf(folder));
}

// Shut until the catalogue has the folder open: the gate asks a locked
// folder's password, and the folder opens here when the catalogue says so.
void TImportFolderDialog::gateExpanded(const QModelIndex& index) {
    // expand() emits expanded() again; without this return the dialog's own calls would pass the
    // gate a second time.
    if (following_)
        return;
    const qint32 id = CatalogueTreeModel::idOf(folders_->mapToSource(index));
    if (shown_.isOpen(id))
        return;
    {
        const QScopedValueRollback quiet(following_, true);
        FolderTree->collapse(index);
    }
    // When openFolder() refuses, the row stays collapsed. If folderOpened has already expanded it,
    // this expand() changes nothing.
    if (shown_.openFolder(id)) {
        const QScopedValueRollback quiet(following_, true);
        FolderTree->expand(index);
    }
}
