/*
 * Shows the catalogue's items to Qt's views without keeping a copy of them. Each pair of signals
 * around a change becomes the matching begin and end call, so the records must change between the
 * two. Questions from the views go the other way: the ID inside an index leads to the records,
 * which give rows, children and text.
 */
#include "catalogue/CatalogueTreeModel.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/ItemRoles.h"

CatalogueTreeModel::CatalogueTreeModel(CatalogueItems& items, QObject* parent)
    : QAbstractItemModel(parent), items_(items) {
    connect(&items, &CatalogueItems::aboutToReload, this, [this] { beginResetModel(); });
    connect(&items, &CatalogueItems::reloaded, this, [this] { endResetModel(); });
    connect(&items, &CatalogueItems::aboutToInsert, this,
            [this](qint32 parent, int row) { beginInsertRows(indexOf(parent), row, row); });
    connect(&items, &CatalogueItems::inserted, this, [this] { endInsertRows(); });
    connect(&items, &CatalogueItems::aboutToRemove, this,
            [this](qint32 parent, int row) { beginRemoveRows(indexOf(parent), row, row); });
    connect(&items, &CatalogueItems::removed, this, [this] { endRemoveRows(); });
    // Qt counts toRow in the target as it stands before the move: appending to a folder of three
    // children takes 3.
    connect(&items, &CatalogueItems::aboutToMove, this,
            [this](qint32 from, int fromRow, qint32 to, int toRow) {
                beginMoveRows(indexOf(from), fromRow, fromRow, indexOf(to), toRow);
            });
    connect(&items, &CatalogueItems::moved, this, [this] { endMoveRows(); });
    connect(&items, &CatalogueItems::aboutToReorder, this, [this] {
        emit layoutAboutToBeChanged();
        // Taken after the signal, because a view may make persistent indexes while it answers it.
        reordering_ = persistentIndexList();
    });
    connect(&items, &CatalogueItems::reordered, this, [this] {
        QModelIndexList now;
        now.reserve(reordering_.size());
        // An old index still carries its ID, and the records now give the new row: ID 7 going from
        // row 2 to row 0 is found at 0. The two lists pair by position, so an ID that is not found
        // still adds an entry, an invalid index.
        for (const QModelIndex& old : std::as_const(reordering_))
            now.append(indexOf(idOf(old)).siblingAtColumn(old.column()));
        changePersistentIndexList(reordering_, now);
        reordering_.clear();
        emit layoutChanged();
    });
    // Folders asked about while the store was away answered empty: the
    // views ask again. Nothing in memory moved meanwhile.
    connect(&items, &CatalogueItems::storeBack, this, [this] {
        emit layoutAboutToBeChanged();
        emit layoutChanged();
    });
    connect(&items, &CatalogueItems::changed, this, [this](qint32 id) {
        const QModelIndex at = indexOf(id);
        // No roles are named, which tells views that all of them may have changed, text and kind
        // alike.
        emit dataChanged(at, at);
    });
}

QModelIndex CatalogueTreeModel::indexOf(qint32 id) const {
    // This can read a folder from the store, so even asking for an index may load records.
    if (!items_.contains(id))
        return {};
    // Going through quint32 keeps a negative ID within 32 bits: -1 is held as 4294967295, and idOf
    // turns it back into -1.
    return createIndex(items_.records().rowOf(id), 0, quintptr(quint32(id)));
}

// An invalid index gives Root, which lets callers pass a top-level parent as it is. A valid index
// of an item with ID 0 gives the same number, so where the two differ the index's validity must be
// tested as well.
qint32 CatalogueTreeModel::idOf(const QModelIndex& index) {
    return index.isValid() ? qint32(quint32(index.internalId())) : CatalogueItems::Root;
}

QModelIndex CatalogueTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return {};
    const qint32 id = items_.records().childAt(idOf(parent), row);
    return createIndex(row, 0, quintptr(quint32(id)));
}

QModelIndex CatalogueTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid())
        return {};
    const qint32 parent = items_.parentOf(idOf(child));
    if (parent == CatalogueItems::Root)
        return {};
    return indexOf(parent);
}

int CatalogueTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0)
        return 0;
    // An item with ID 0 is shown at the top level and has no children of its
    // own: the children of 0 are the top level.
    if (parent.isValid() && idOf(parent) == CatalogueItems::Root)
        return 0;
    return items_.records().childCount(idOf(parent));
}

int CatalogueTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool CatalogueTreeModel::hasChildren(const QModelIndex& parent) const {
    // Answered before idOf is asked, which would give Root here too and run into the refusal
    // below.
    if (!parent.isValid())
        return items_.records().hasChildren(CatalogueItems::Root);
    if (parent.column() > 0 || idOf(parent) == CatalogueItems::Root)
        return false;
    // Asked for every folder on screen: no ordering here.
    return items_.records().hasChildren(idOf(parent));
}

QVariant CatalogueTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const qint32 id = idOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return items_.text(id);
    case KindRole:
        return int(items_.shownKind(id));
    case IdRole:
        return id;
    default:
        return {};
    }
}

Qt::ItemFlags CatalogueTreeModel::flags(const QModelIndex& index) const {
    // The invalid index stands for the empty area of a view, so a drop there can mean the top
    // level.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Pictures accept drops here just as folders do, so whoever handles a drop has to check the
    // target.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}
