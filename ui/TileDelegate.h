#pragma once

#include <QStyledItemDelegate>

// Paints one tile of a folder's grid: the thumbnail (or the folder's icon, or
// a box saying the picture cannot be shown or is too large to make small, or
// an empty frame while it is made) centred over the item's name.
class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // side: the thumbnail box's side in the view's coordinates.
    explicit TileDelegate(int side, QObject* parent = nullptr);

    // A tile's size with its name in font.
    QSize tileSize(const QFontMetrics& font) const;
    int side() const { return side_; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // What a tile says for a picture whose bytes do not decode.
    static QString FailedText();
    // What a tile says for a picture too large to make a thumbnail of.
    static QString TooLargeText();

private:
    int side_;
};
