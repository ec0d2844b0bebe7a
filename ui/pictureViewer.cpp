// Showing an item (its note, and for a picture the picture) and zooming.
#include "picture/Picture.h"
#include "picture/Zoom.h"
#include "store/ItemRows.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/Prompts.h"
#include "ui/TreeSelection.h"

#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QTreeWidget>

void TForm1::ShowItem(qint32 id) {
    Image2->hide();
    ZoomFactor = 1.0f;
    // Now, not at the end: a folder, a missing row or bytes that fail to
    // decode must not leave the pane scrolling over the hidden rendering.
    FitScrollContent();
    const std::optional<ItemRow> row = ReadItemRow(ADOConnection1, id);
    if (!row) {
        Prompts::Box(this, Prompts::BoxKind::Warning, QStringLiteral("没有图片可显示!"));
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

void TForm1::PresentPicture(const Picture& picture) {
    Image2->hide();
    ZoomFactor = 1.0f;
    Image1->setPicture(picture);
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void TForm1::RenderZoom(float factor) {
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

bool TForm1::ZoomAllowed() const {
    switch (PageControl1->currentIndex()) {
    case 0: {
        const TItemNode* node = SelectedCatalogueNode();
        return node && !node->isFolder();
    }
    case 1:
        return SelectedNode(TreeView2) != nullptr;
    default:
        return SelectedNode(TreeView3) != nullptr;
    }
}

void TForm1::ZoomStep(int direction) {
    if (!ZoomAllowed())
        return;
    // The factor keeps its new value even when the rendering fails.
    ZoomFactor = StepZoom(ZoomFactor, direction);
    RenderZoom(ZoomFactor);
}

void TForm1::ZoomOutMenuClick() {
    ZoomStep(+1);
}
void TForm1::ZoomInMenuClick() {
    ZoomStep(-1);
}

void TForm1::OldSizeMenuClick() {
    ZoomFactor = 1.0f;
    Image2->hide();
    Image2->clear();
    Image1->raise();
    Image1->show();
    FitScrollContent();
}

void TForm1::FitScrollContent() {
    const PictureView* front = Image2->isHidden() ? Image1 : Image2;
    ScrollBox1->widget()->resize(front->size());
}
