/*
 * Shows one of the two lists held by CatalogueItems to Qt views, storing no rows itself: the row
 * count and every entry are looked up in that list when asked for. The constructor turns the
 * catalogue's before and after signals into the begin and end calls Qt requires, so each pair has
 * to arrive in order around the change itself.
 */
#include "catalogue/ListedItemsModel.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/ItemRoles.h"

ListedItemsModel::ListedItemsModel(CatalogueItems& items, ListKind list, QObject* parent)
    : QAbstractListModel(parent), items_(items), list_(list) {
    const auto mine = [this](ListKind which) { return which == list_; };
    // A reload names no list, so the model resets whichever one it shows.
    connect(&items, &CatalogueItems::aboutToReload, this, [this] { beginResetModel(); });
    connect(&items, &CatalogueItems::reloaded, this, [this] { endResetModel(); });
    connect(&items, &CatalogueItems::listAboutToReset, this, [this, mine](ListKind which) {
        if (mine(which))
            beginResetModel();
    });
    connect(&items, &CatalogueItems::listReset, this, [this, mine](ListKind which) {
        if (mine(which))
            endResetModel();
    });
    // Both ends are inclusive: two entries appended to a list of five arrive as 5 and 6.
    connect(&items, &CatalogueItems::listAboutToInsert, this,
            [this, mine](ListKind which, int first, int last) {
                if (mine(which))
                    beginInsertRows({}, first, last);
            });
    connect(&items, &CatalogueItems::listInserted, this, [this, mine](ListKind which) {
        if (mine(which))
            endInsertRows();
    });
    connect(&items, &CatalogueItems::listAboutToRemove, this,
            [this, mine](ListKind which, int row) {
                if (mine(which))
                    beginRemoveRows({}, row, row);
            });
    connect(&items, &CatalogueItems::listRemoved, this, [this, mine](ListKind which) {
        if (mine(which))
            endRemoveRows();
    });
}

// The pointer leads into the catalogue's own vector, so use it before that list changes.
const ListedItem* ListedItemsModel::entry(int row) const {
    const std::vector<ListedItem>& entries = items_.listed(list_);
    return row >= 0 && size_t(row) < entries.size() ? &entries[size_t(row)] : nullptr;
}

int ListedItemsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : int(items_.listed(list_).size());
}

QVariant ListedItemsModel::data(const QModelIndex& index, int role) const {
    const ListedItem* listed = index.isValid() ? entry(index.row()) : nullptr;
    if (!listed)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return listed->text;
    case KindRole:
        return int(listed->kind);
    case IdRole:
        // The stored ID alone could reach a later item that received the same number.
        return items_.itemOf(*listed);
    default:
        return {};
    }
}
