#pragma once

#include <QAbstractListModel>
#include <QCache>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <vector>

class CatalogueItems;
class CatalogueView;
class ThumbnailSource;

// The items of one folder as the grid shows them: sub-folders first, in the
// catalogue tree's order, each with its name and, for a picture, its
// thumbnail once made. A locked folder that the gate has not opened lists
// nothing (shut()), and no thumbnail of what is inside is asked for or kept.
// The view says which rows are on screen; their thumbnails are asked for and
// kept as pixmaps in a small cache, the least recently drawn going first.
class FolderGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { KindRole = Qt::UserRole + 1, StateRole, ThumbnailRole, IdRole };
    enum TileState { Folder, Waiting, Shown, Failed, TooLarge };

    FolderGridModel(CatalogueItems& items, CatalogueView& shown, ThumbnailSource& source,
                    QObject* parent = nullptr);

    // The folder shown; 0 for none.
    void setFolder(qint32 folder);
    qint32 folder() const { return folder_; }
    // A locked folder not opened through the gate.
    bool shut() const { return shut_; }
    qint32 idAt(int row) const;
    int rowOf(qint32 id) const;

    // The thumbnail box's side in the view's coordinates, and the screen's
    // pixel ratio: kept pixmaps are made again for new ones.
    void setTileSide(int side, qreal ratio);
    int tileSide() const { return tileSide_; }
    qreal pixelRatio() const { return ratio_; }
    // How many thumbnails the cache keeps (what is on screen and a few screens more).
    void setCacheTiles(int tiles);
    int cacheTiles() const { return pixmaps_.maxCost(); }
    int cachedTiles() const { return pixmaps_.size(); }

    // Rows first to last are on screen: their thumbnails are asked for, then
    // those of the next screen. What was asked before and not made is dropped.
    void showRows(int first, int last);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    // Lists the folder's items afresh after the catalogue changed.
    void refresh();
    void itemChanged(qint32 id);
    void thumbnailMade(qint32 id, const QImage& thumbnail);
    void thumbnailTooLarge(qint32 id);
    void forgetThumbnails();
    std::vector<qint32> listing() const;

    CatalogueItems& items_;
    CatalogueView& shown_;
    ThumbnailSource& source_;
    qint32 folder_ = 0;
    bool shut_ = false;
    std::vector<qint32> ids_;
    int tileSide_ = 128;
    qreal ratio_ = 1.0;
    mutable QCache<qint32, QPixmap> pixmaps_;
    // Pictures whose bytes did not decode, and those too large to make
    // small: their tiles say so, and they are not asked for again while the
    // folder shows.
    QSet<qint32> failed_;
    QSet<qint32> tooLarge_;
};
