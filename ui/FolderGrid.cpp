#include "ui/FolderGrid.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ThumbnailSource.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/FolderGridModel.h"
#include "ui/KindIcons.h"
#include "ui/RunCommand.h"
#include "ui/TileDelegate.h"

#include <algorithm>
#include <QKeyEvent>
#include <QLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// Thumbnails are kept for what is on screen and this many screens more.
constexpr int CachedScreens = 4;
// The side of a tile's thumbnail box, in the view's coordinates; kept
// thumbnails are twice as large for screens of two pixels to the point.
constexpr int BoxSide = 128;
constexpr int PadlockSide = 64;
constexpr int StalledRetryMs = 500;

} // namespace

FolderGrid::FolderGrid(CommandContext& context, QScrollArea* pictures)
    : QListView(pictures->parentWidget()), context_(context), pictures_(pictures),
      source_(&context.session->thumbnails()),
      model_(new FolderGridModel(context.catalogue->items(), context.catalogue->shown(), *source_,
                                 this)),
      delegate_(new TileDelegate(BoxSide, this)) {
    setObjectName(QStringLiteral("FolderGrid"));
    setModel(model_);
    setItemDelegate(delegate_);
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setWrapping(true);
    setSpacing(0);
    // A little room between the tiles.
    setGridSize(delegate_->tileSize(fontMetrics()) + QSize(8, 8));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAcceptDrops(false);
    if (QLayout* layout = pictures->parentWidget()->layout())
        layout->addWidget(this);
    hide();

    showing_.setSingleShot(true);
    showing_.setInterval(0);
    connect(&showing_, &QTimer::timeout, this, &FolderGrid::TellShownRows);
    connect(model_, &QAbstractItemModel::modelReset, this, &FolderGrid::ScheduleShowing);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FolderGrid::ScheduleShowing);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FolderGrid::ScheduleShowing);
    // Re-keying works on the file alone: no thumbnail is asked for meanwhile
    // (the session tells the source), and what shows is asked for again once
    // the file is back.
    connect(context.session, &CatalogueSession::storeBack, this, &FolderGrid::ScheduleShowing);
    // A busy file is asked again a moment later.
    connect(source_, &ThumbnailSource::stalled, this,
            [this] { QTimer::singleShot(StalledRetryMs, this, &FolderGrid::ScheduleShowing); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { ChooseTile(index.row()); });
}

void FolderGrid::ShowFolder(qint32 folder) {
    model_->setFolder(folder);
    if (isHidden()) {
        pictures_->hide();
        show();
    }
    scrollToTop();
    ScheduleShowing();
}

void FolderGrid::HideGrid() {
    if (isHidden())
        return;
    // A tile chosen with the keys or the mouse leaves them with the picture
    // that takes the grid's place, so Page Down goes on to the next one.
    const bool focused = hasFocus();
    hide();
    pictures_->show();
    if (focused)
        pictures_->setFocus();
    // Nothing of a folder stays in memory once its grid is gone.
    model_->setFolder(0);
}

void FolderGrid::ChooseTile(int row) {
    const qint32 id = model_->idAt(row);
    if (!id)
        return;
    RunCommand(context_.window, [&] {
        Catalogue& catalogue = *context_.catalogue;
        CatalogueItems& items = catalogue.items();
        // Into a folder through its gate, as every way in goes.
        if (items.isFolder(id) && !catalogue.shown().openFolder(id))
            return;
        catalogue.SelectCatalogueNode(id);
    });
}

namespace {

bool IsEnter(const QKeyEvent& key) {
    return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) &&
           (key.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

bool FolderGrid::event(QEvent* event) {
    // Enter on a tile is the tile's, before the window's search shortcut.
    if (event->type() == QEvent::ShortcutOverride && IsEnter(*static_cast<QKeyEvent*>(event)) &&
        currentIndex().isValid()) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void FolderGrid::keyPressEvent(QKeyEvent* event) {
    if (IsEnter(*event) && currentIndex().isValid()) {
        ChooseTile(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void FolderGrid::paintEvent(QPaintEvent* event) {
    // Pixmaps follow the screen the window is on.
    if (model_->pixelRatio() != devicePixelRatioF())
        ScheduleShowing();
    QListView::paintEvent(event);
    if (!model_->shut())
        return;
    QPainter painter(viewport());
    const QPixmap padlock = KindIcon(ikLockedFolder).pixmap(16).scaled(PadlockSide, PadlockSide);
    const QRect area = viewport()->rect();
    painter.drawPixmap(area.center() - QPoint(PadlockSide / 2, PadlockSide / 2), padlock);
}

void FolderGrid::resizeEvent(QResizeEvent* event) {
    QListView::resizeEvent(event);
    ScheduleShowing();
}

void FolderGrid::scrollContentsBy(int dx, int dy) {
    QListView::scrollContentsBy(dx, dy);
    ScheduleShowing();
}

void FolderGrid::ScheduleShowing() {
    if (!isHidden())
        showing_.start();
}

void FolderGrid::TellShownRows() {
    model_->setTileSide(delegate_->side(), devicePixelRatioF());
    const int count = model_->rowCount();
    const QSize grid = gridSize();
    const int columns = std::max(1, viewport()->width() / std::max(1, grid.width()));
    const int lines = viewport()->height() / std::max(1, grid.height()) + 2;
    model_->setCacheTiles(columns * lines * CachedScreens);
    if (count == 0)
        return;
    const int top = visualRect(model_->index(0)).top();
    const int firstLine = std::max(0, -top / std::max(1, grid.height()));
    const int first = firstLine * columns;
    const int last = std::min(count - 1, first + columns * lines - 1);
    model_->showRows(first, last);
}
