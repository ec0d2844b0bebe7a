#pragma once

#include <QAbstractItemModel>

class CatalogueItems;

// The catalogue tree as an item model, one column. An index carries its
// item's ID; a folder's children are put in order only when a view first
// asks for them (an unopened folder costs nothing beyond its record).
class CatalogueTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit CatalogueTreeModel(CatalogueItems& items, QObject* parent = nullptr);

    CatalogueItems& items() const { return items_; }
    // The item's index; invalid for the top level or an unknown ID.
    QModelIndex indexOf(qint32 id) const;
    static qint32 idOf(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    CatalogueItems& items_;
    QModelIndexList reordering_;
};
