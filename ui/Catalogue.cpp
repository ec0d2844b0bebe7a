// The catalogue's items and the three views over them.
#include "ui/Catalogue.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueSession.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/ListedItemsModel.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/ViewerCommands.h"

#include <QTreeView>
#include <utility>

// The item set has to be initialised first, because the view, the tree model and both list models
// are built on *items_; the header's member order fixes this.
Catalogue::Catalogue(CommandContext& context, TCatalogueTree* tree, QTreeView* bookmarks,
                     QTreeView* results)
    : QObject(&context), context_(context), items_(&context.session->items()),
      shown_(new CatalogueView(*items_, this)), treeModel_(new CatalogueTreeModel(*items_, this)),
      lists_{new ListedItemsModel(*items_, ListKind::Bookmarks, this),
             new ListedItemsModel(*items_, ListKind::SearchResults, this)},
      TreeView1(tree), listViews_{bookmarks, results} {
    setObjectName(QStringLiteral("Catalogue"));
    tree->setCatalogue(treeModel_, *shown_);
    bookmarks->setModel(lists_[int(ListKind::Bookmarks)]);
    results->setModel(lists_[int(ListKind::SearchResults)]);
    // A failure queues the box only when it finds failureToShow_ empty; later ones just replace
    // the text, so three messages in a burst give one box with the third. The field is emptied
    // before the box opens, so a failure during it queues another.
    connect(items_, &CatalogueItems::readFailed, this, [this](const QString& error) {
        // Reported once the view's layout is done, one box for a burst of failures.
        if (std::exchange(failureToShow_, error).isEmpty())
            QMetaObject::invokeMethod(
                this,
                [this] { Prompts::ErrorBox(context_.window, std::exchange(failureToShow_, {})); },
                Qt::QueuedConnection);
    });
    // Connected after setCatalogue, so the tree has already followed the new current item when the
    // pane changes.
    connect(shown_, &CatalogueView::currentChanged, this,
            [this](qint32 id) { RunCommand(context_.window, [&] { TreeView1Change(id); }); });
}

// The ListKind value is the array index, so it must match the order in which the constructor fills
// listViews_ and lists_.
QTreeView* Catalogue::view(ListKind list) const {
    return listViews_[int(list)];
}

ListedItemsModel& Catalogue::listModel(ListKind list) const {
    return *lists_[int(list)];
}

void Catalogue::ReloadTrees() {
    WaitCursor wait;
    items_->load();
}

void Catalogue::SortTree() {
    items_->reorder();
}

// An id of 0 means that no item is current.
void Catalogue::TreeView1Change(qint32 id) {
    if (id)
        context_.viewer->ShowItem(id);
    else
        context_.viewer->ClearPane();
}

// Making the item current is what shows it, through currentChanged; nothing happens here if a
// folder above stays shut.
void Catalogue::SelectCatalogueNode(qint32 id) {
    if (!shown_->reveal(id) || !shown_->setCurrent(id))
        return;
    TreeView1->scrollTo(treeModel_->indexOf(id));
}
