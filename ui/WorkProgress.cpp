/*
 * Shows a modal progress dialog and holds back the tree's repainting for as long as the object
 * lives; the destructor undoes both, so leaving the scope by return or exception restores the
 * window too.
 */
#include "ui/WorkProgress.h"

#include "ui/AviUnit.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CopyAnimation.h"

#include <QLabel>
#include <QPushButton>

WorkProgress::WorkProgress(CommandContext& context, const QString& caption, bool cancellable)
    : tree_(context.catalogue->tree()) {
    dialog_ = new TAviForm(context.window);
    AviForm = dialog_;
    AviForm->setWindowTitle(caption);
    AviForm->Label1->clear();
    AviForm->Label1->show();
    AviForm->Button1->setEnabled(cancellable);
    AviForm->Cancelled = false;
    AviForm->Animate1->Play();
    AviForm->setWindowModality(Qt::WindowModal);
    AviForm->show();
    tree_->setUpdatesEnabled(false);
}

WorkProgress::~WorkProgress() {
    // A tree destroyed meanwhile has set its QPointer to null and is skipped.
    if (tree_)
        tree_->setUpdatesEnabled(true);
    if (dialog_) {
        dialog_->Animate1->Stop();
        delete dialog_;
    }
}
