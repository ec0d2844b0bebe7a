/*
 * Paints a tile of the folder grid: a square box on top and the item's name beneath. The model's
 * StateRole decides what the box holds: a folder icon, a thumbnail, or a plain frame that carries
 * a message for a picture that failed or is too large. tileSize and paint rest on the same Margin
 * and TextGap, so a change to the arrangement has to be made in both.
 */
#include "ui/TileDelegate.h"

#include "ui/FolderGridModel.h"
#include "ui/KindIcons.h"

#include <QPainter>

namespace {

constexpr int Margin = 6;
constexpr int TextGap = 4;

} // namespace

TileDelegate::TileDelegate(int side, QObject* parent) : QStyledItemDelegate(parent), side_(side) {}

QString TileDelegate::FailedText() {
    return QStringLiteral("无法显示");
}

QString TileDelegate::TooLargeText() {
    return QStringLiteral("图片太大");
}

// For a side of 128 and a font 16 high: 128 + 12 = 140 wide and 128 + 12 + 4 + 16 = 160 high.
QSize TileDelegate::tileSize(const QFontMetrics& font) const {
    return QSize(side_ + 2 * Margin, side_ + 2 * Margin + TextGap + font.height());
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return tileSize(option.fontMetrics);
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    // The view's painter goes on to other tiles, so the pen and brush set below must not stay in
    // it.
    painter->save();
    const QRect tile = option.rect;
    const QPalette& palette = option.palette;
    const bool selected = option.state & QStyle::State_Selected;
    // Kept one pixel inside the tile, so that selected neighbours do not run together.
    if (selected)
        painter->fillRect(tile.adjusted(1, 1, -1, -1), palette.highlight());
    const QRect box(tile.left() + (tile.width() - side_) / 2, tile.top() + Margin, side_, side_);

    const int state = index.data(FolderGridModel::StateRole).toInt();
    if (state == FolderGridModel::Folder) {
        const auto kind = TItemKind(index.data(FolderGridModel::KindRole).toInt());
        // The tree's 16-pixel icon, four times as large and left sharp.
        const int iconSide = side_ / 2;
        // Without a transformation mode scaled() repeats pixels instead of blending them, which
        // keeps the edges sharp.
        const QPixmap icon = KindIcon(kind).pixmap(16).scaled(iconSide, iconSide);
        painter->drawPixmap(box.center() - QPoint(iconSide / 2, iconSide / 2), icon);
    } else if (state == FolderGridModel::Shown) {
        const QPixmap pixmap = index.data(FolderGridModel::ThumbnailRole).value<QPixmap>();
        // A pixmap of 256 pixels at a ratio of 2 covers only 128 units; centring by its raw size
        // would shift it up and to the left.
        const QSizeF shown = QSizeF(pixmap.size()) / pixmap.devicePixelRatio();
        const QPointF at(box.left() + (box.width() - shown.width()) / 2,
                         box.top() + (box.height() - shown.height()) / 2);
        painter->drawPixmap(at, pixmap);
    } else {
        painter->setPen(palette.color(QPalette::Mid));
        painter->setBrush(palette.color(QPalette::AlternateBase));
        // A side of 128 is inset by 16 all round. The extra 1 is there because drawRect's outline
        // reaches one pixel past the rectangle's width and height.
        painter->drawRect(box.adjusted(side_ / 8, side_ / 8, -side_ / 8 - 1, -side_ / 8 - 1));
        if (state == FolderGridModel::Failed || state == FolderGridModel::TooLarge) {
            painter->setPen(palette.color(QPalette::Text));
            painter->drawText(box, Qt::AlignCenter,
                              state == FolderGridModel::Failed ? FailedText() : TooLargeText());
        }
    }

    // In the 160-high tile the box ends at 133, so the name starts at 137 and has 159 - 133 - 4 =
    // 22 pixels, the font's 16 and the lower margin.
    const QRect text(tile.left() + 2, box.bottom() + TextGap, tile.width() - 4,
                     tile.bottom() - box.bottom() - TextGap);
    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // A name wider than the tile is cut with an ellipsis, so it stays on one line and out of the
    // next tile.
    const QString name = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideRight, text.width());
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop, name);
    painter->restore();
}
