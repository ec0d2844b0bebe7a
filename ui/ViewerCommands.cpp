// Showing an item (its note, and for a picture the picture) and zooming.
#include "ui/ViewerCommands.h"

#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "store/ItemRows.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"

#include <QPlainTextEdit>
#include <QScrollArea>

ViewerCommands::ViewerCommands(CommandContext& context, QScrollArea* pane, PictureView* natural,
                               PictureView* zoomed, QPlainTextEdit* note)
    : QObject(&context), context_(context), ScrollBox1(pane), Image1(natural), Image2(zoomed),
      Memo1(note) {
    setObjectName(QStringLiteral("ViewerCommands"));
}

void ViewerCommands::ShowItem(qint32 id) {
    Image2->hide();
    zoomFactor_ = 1.0f;
    // Now, not at the end: a folder, a missing row or bytes that fail to
    // decode must not leave the pane scrolling over the hidden rendering.
    FitScrollContent();
    const std::optional<ItemRow> row = ReadItemRow(*context_.store, id);
    if (!row) {
        Prompts::Box(context_.window, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
        return;
    }
    Memo1->setPlainText(row->note);
    if (row->folder != ikPicture) {
        Image1->clear();
        return;
    }
    // Bytes go from the row to the decoder in memory; bytes that do not decode
    // under their extension fail here and leave the view as it was.
    const Picture picture = Picture::FromStored(row->pic, row->ext);
    if (picture.isNull())
        Image1->clear();
    else
        PresentPicture(picture);
}

void ViewerCommands::PresentPicture(const Picture& picture) {
    Image2->hide();
    zoomFactor_ = 1.0f;
    Image1->setPicture(picture);
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void ViewerCommands::RenderZoom(float factor) {
    // Always from the natural-size picture, so repeated steps lose nothing.
    const QSize size = ZoomedSize(Image1->size(), factor);
    const QImage bitmap = RenderZoomed(Image1->picture().pixels(), size);
    Image2->setPicture(Picture::FromImage(bitmap));
    Image2->setGeometry(0, 0, size.width(), size.height());
    Image2->raise();
    Image2->show();
    Image1->hide();
    FitScrollContent();
}

void ViewerCommands::ClearPane() {
    Image1->clear();
    Memo1->clear();
}

const PictureView& ViewerCommands::PictureOnScreen() const {
    return zoomFactor_ != 1.0f ? *Image2 : *Image1;
}

void ViewerCommands::ZoomStep(int direction) {
    if (!context_.current->of(ItemRole::PictureOnScreen).node)
        return;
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
    zoomFactor_ = 1.0f;
    Image2->hide();
    Image2->clear();
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void ViewerCommands::FitScrollContent() {
    const PictureView* front = Image2->isHidden() ? Image1 : Image2;
    ScrollBox1->widget()->resize(front->size());
}
