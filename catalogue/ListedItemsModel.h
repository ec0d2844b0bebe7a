#pragma once

#include "catalogue/ListedItem.h"

#include <QAbstractListModel>

class CatalogueItems;

// The bookmark list or the search results as a list model.
class ListedItemsModel : public QAbstractListModel {
    Q_OBJECT
public:
    ListedItemsModel(CatalogueItems& items, ListKind list, QObject* parent = nullptr);

    ListKind list() const { return list_; }
    // The entry at row; none outside the list.
    const ListedItem* entry(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    CatalogueItems& items_;
    ListKind list_;
};
