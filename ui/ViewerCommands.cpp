// Showing an item (its note, and for a picture the picture) and zooming.
#include "ui/ViewerCommands.h"

#include "picture/Picture.h"
#include "picture/PictureError.h"
#include "picture/Zoom.h"
#include "store/ItemRows.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/FolderGrid.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/StatusPanels.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QWindow>

ViewerCommands::ViewerCommands(CommandContext& context, QScrollArea* pane, PictureView* natural,
                               PictureView* zoomed, QPlainTextEdit* note)
    : QObject(&context), context_(context), ScrollBox1(pane), Image1(natural), Image2(zoomed),
      Memo1(note) {
    setObjectName(QStringLiteral("ViewerCommands"));
    QWidget* w = context.window;
    window_ = w;
    const auto enlarge = [this] { ZoomOutMenuClick(); };
    const auto shrink = [this] { ZoomInMenuClick(); };
    const auto naturalSize = [this] { OldSizeMenuClick(); };
    AddCommand(w, {"ZoomOutMenu", "放大", "图片放大", 10}, enlarge);
    AddCommand(w, {"ZoomInMenu", "缩小", "图片缩小", 12}, shrink);
    AddCommand(w, {"OldSizeMenu", "原始大小", "图片原始大小", 13}, naturalSize);
    fitItem_ =
        AddCommand(w, {"FitWindowMenu", "适合窗口(&W)", "按窗口大小显示整幅图片", -1, "Ctrl+0"},
                   [this] { FitWindowMenuClick(); });
    fitItem_->setCheckable(true);
    // The picture's context menu.
    AddCommand(w, {"N34", "放大", "放大", 10}, enlarge);
    AddCommand(w, {"N35", "缩小", "缩小", 12}, shrink);
    AddCommand(w, {"N36", "原始大小", "原始大小", 13}, naturalSize);
    ScrollBox1->installEventFilter(this);
    w->installEventFilter(this);
    for (PictureView* view : {Image1, Image2})
        connect(view, &PictureView::drawFailed, this, &ViewerCommands::DrawFailed);
}

void ViewerCommands::DrawFailed(const QString& reason) {
    // Not from inside the paint event: the box opens, or the pane empties,
    // once drawing is over, and only for the picture that failed.
    const std::optional<qint32> item = shownItem_;
    QMetaObject::invokeMethod(
        this,
        [this, reason, item] {
            if (!failuresOnScreen_)
                Prompts::ErrorBox(context_.window, reason);
            else if (shownItem_ == item)
                ShowFailure(reason);
        },
        Qt::QueuedConnection);
}

void ViewerCommands::SetFailuresOnScreen(bool on) {
    failuresOnScreen_ = on;
    if (!on)
        SetFailure(QString());
}

void ViewerCommands::ShowFailure(const QString& reason) {
    // Nothing else stays on screen as if it were this picture.
    Image2->hide();
    Image2->clear();
    zoomFactor_ = 1.0f;
    Image1->clear();
    EndFitted();
    shownItem_.reset();
    FitScrollContent();
    SetFailure(Prompts::ErrorText(reason));
}

void ViewerCommands::SetFailure(const QString& reason) {
    if (reason == failure_)
        return;
    failure_ = reason;
    emit failureChanged(failure_);
}

bool ViewerCommands::eventFilter(QObject* watched, QEvent* event) {
    // A fitted picture follows the pane's size.
    if (watched == ScrollBox1 && event->type() == QEvent::Resize && ShowsFitted())
        LayoutFitted();
    // The window's screen is known once it is shown; the picture follows it
    // from then on.
    if (watched == window_ && event->type() == QEvent::Show && !watchingScreen_) {
        if (QWindow* window = window_->windowHandle()) {
            connect(window, &QWindow::screenChanged, this, &ViewerCommands::FollowPixelRatio);
            watchingScreen_ = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void ViewerCommands::FollowPixelRatio() {
    // A picture pixel stays one pixel of the screen: the views take their
    // extent in the pane anew, and a fitted picture is fitted anew.
    if (ShowsFitted()) {
        LayoutFitted();
        return;
    }
    if (!Image1->picture().isNull())
        Image1->setDrawnGeometry(Image1->pos(), Image1->drawnSize());
    if (!Image2->isHidden())
        Image2->setDrawnGeometry(QPoint(0, 0), Image2->drawnSize());
    FitScrollContent();
}

bool ViewerCommands::ShowsFitted() const {
    return Image1->fitted() && Image2->isHidden() && !Image1->picture().isNull();
}

void ViewerCommands::LayoutFitted() {
    // Fitted in pixels of the screen, then placed in the pane's coordinates.
    const QSize pane = ScrollBox1->maximumViewportSize();
    const qreal ratio = Image1->devicePixelRatioF();
    const QSize screenPane(int(pane.width() * ratio), int(pane.height() * ratio));
    const QSize size = FittedSize(Image1->picture().size(), screenPane);
    const QSize shown = Image1->logicalSize(size);
    Image1->setDrawnGeometry(
        QPoint((pane.width() - shown.width()) / 2, (pane.height() - shown.height()) / 2), size);
    ScrollBox1->widget()->resize(pane);
    ShowZoomLevel();
}

void ViewerCommands::EndFitted() {
    Image1->setFitted(false);
    Image1->move(0, 0);
}

void ViewerCommands::SetFitMode(bool on) {
    fitMode_ = on;
    // The menu's mark says what the next picture opens in.
    fitItem_->setChecked(on);
}

void ViewerCommands::SetFitToWindow(bool on) {
    // Asked again while zoomed, the picture is fitted anew.
    if (on == fitMode_ && (!on || ShowsFitted() || Image1->picture().isNull())) {
        fitItem_->setChecked(on);
        return;
    }
    SetFitMode(on);
    if (Image1->picture().isNull()) {
        ShowZoomLevel();
        return;
    }
    if (on)
        PresentPicture(Image1->picture(), shownItem_.value_or(0));
    else
        ShowNaturalSize();
}

void ViewerCommands::HideZoomedView() {
    Image2->hide();
    zoomFactor_ = 1.0f;
    // Now, not later: a folder, a missing row or bytes that fail to decode
    // must not leave the pane scrolling over the hidden rendering.
    FitScrollContent();
}

void ViewerCommands::ShowItem(qint32 id) {
    HideZoomedView();
    SetFailure(QString());
    const std::optional<ItemRow> row = ReadItemRow(*context_.store, id);
    if (!row) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
        return;
    }
    ShowNote(row->note);
    if (row->folder != ikPicture) {
        Image1->clear();
        EndFitted();
        shownItem_.reset();
        ShowZoomLevel();
        if (context_.grid)
            context_.grid->ShowFolder(id);
        return;
    }
    HideGrid();
    // Bytes go from the row to the decoder in memory; bytes that do not decode
    // under their extension fail here and leave the view as it was, still
    // the previous item's picture; in full screen their reason takes the
    // picture's place instead.
    Picture picture;
    try {
        picture = Picture::FromStored(row->pic, row->ext);
    } catch (const PictureError& e) {
        if (!failuresOnScreen_)
            throw;
        ShowFailure(e.text());
        return;
    }
    if (picture.isNull()) {
        Image1->clear();
        EndFitted();
        shownItem_.reset();
        ShowZoomLevel();
    } else {
        PresentPicture(picture, id);
    }
}

void ViewerCommands::ShowNote(const QString& note) {
    shownNote_ = note;
    Memo1->setPlainText(note);
}

void ViewerCommands::PresentPicture(const Picture& picture, qint32 owner) {
    HideGrid();
    SetFailure(QString());
    Image2->hide();
    zoomFactor_ = 1.0f;
    Image1->setPicture(picture);
    Image1->setFitted(fitMode_);
    if (!fitMode_)
        Image1->move(0, 0);
    shownItem_ = owner;
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void ViewerCommands::RenderZoom(float factor) {
    // Always from the natural-size picture, so repeated steps lose nothing.
    const QSize size = ZoomedSize(Image1->picture().size(), factor);
    const QImage bitmap = RenderZoomed(Image1->picture().pixels(), size);
    Image2->setPicture(Picture::FromImage(bitmap));
    Image2->setDrawnGeometry(QPoint(0, 0), size);
    Image2->raise();
    Image2->show();
    Image1->hide();
    EndFitted();
    FitScrollContent();
}

void ViewerCommands::ClearPane() {
    HideGrid();
    SetFailure(QString());
    Image1->clear();
    EndFitted();
    shownItem_.reset();
    ShowNote(QString());
    ShowZoomLevel();
}

void ViewerCommands::HideGrid() {
    if (context_.grid)
        context_.grid->HideGrid();
}

void ViewerCommands::FitWindowMenuClick() {
    SetFitToWindow(fitItem_->isChecked());
}

const PictureView& ViewerCommands::PictureOnScreen() const {
    return zoomFactor_ != 1.0f ? *Image2 : *Image1;
}

void ViewerCommands::ZoomStep(int direction) {
    if (!context_.current->of(ItemRole::PictureOnScreen))
        return;
    // From a fitted picture the steps go on from the fitted size.
    if (ShowsFitted() && !Image1->picture().size().isEmpty())
        zoomFactor_ = float(Image1->drawnSize().width()) / float(Image1->picture().size().width());
    // A chosen size ends fitting, for this picture and the next ones.
    SetFitMode(false);
    // The factor keeps its new value even when the rendering fails.
    zoomFactor_ = StepZoom(zoomFactor_, direction);
    RenderZoom(zoomFactor_);
}

void ViewerCommands::ZoomOutMenuClick() {
    ZoomStep(+1);
}
void ViewerCommands::ZoomInMenuClick() {
    ZoomStep(-1);
}

void ViewerCommands::OldSizeMenuClick() {
    SetFitMode(false);
    ShowNaturalSize();
}

void ViewerCommands::ShowNaturalSize() {
    zoomFactor_ = 1.0f;
    Image2->hide();
    Image2->clear();
    EndFitted();
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void ViewerCommands::FitScrollContent() {
    if (ShowsFitted()) {
        LayoutFitted();
        return;
    }
    const PictureView* front = Image2->isHidden() ? Image1 : Image2;
    ScrollBox1->widget()->resize(front->size());
    ShowZoomLevel();
}

void ViewerCommands::ShowZoomLevel() {
    QString level;
    if (ShowsFitted())
        level = QStringLiteral("适合窗口 (%1%)")
                    .arg(qRound(100.0 * Image1->drawnSize().width() /
                                Image1->picture().size().width()));
    else if (!Image2->isHidden())
        level = QStringLiteral("%1%").arg(qRound(double(zoomFactor_) * 100));
    else if (!Image1->picture().isNull())
        level = QStringLiteral("100%");
    if (context_.status)
        context_.status->ShowZoom(level);
}
