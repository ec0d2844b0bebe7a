/*
 * Works out which item a command would act on from the tab in front, the catalogue's current item
 * and the selected rows of the two lists. of() maps a role to a tab and asks selected() for the
 * answer, while take() first brings the catalogue tab forward where the role calls for it. No
 * selection is cached here: a query reads the views anew, and changed() merely tells listeners to
 * ask again.
 */
#include "ui/CurrentItem.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "ui/Catalogue.h"
#include "ui/CommandContext.h"
#include "ui/PageControl.h"
#include "ui/ViewerCommands.h"

#include <QItemSelectionModel>
#include <QTreeView>

namespace {

// Any tab but Bookmarks yields the search results, so callers deal with Tab::Catalogue first.
ListKind ListOf(Tab tab) {
    return tab == Tab::Bookmarks ? ListKind::Bookmarks : ListKind::SearchResults;
}

} // namespace

CurrentItem::CurrentItem(CommandContext& context, TPageControl* pages)
    : QObject(&context), context_(context), pages_(pages) {
    setObjectName(QStringLiteral("CurrentItem"));
    Catalogue& catalogue = *context.catalogue;
    connect(&catalogue.shown(), &CatalogueView::currentChanged, this, &CurrentItem::changed);
    for (const ListKind list : {ListKind::Bookmarks, ListKind::SearchResults}) {
        const QTreeView* view = catalogue.view(list);
        // This ties the signal to the selection model the view has now, so the view's model must
        // be set before this object is built.
        connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                &CurrentItem::changed);
        // A reset clears the selection without emitting selectionChanged, so it needs its own
        // connection.
        connect(view->model(), &QAbstractItemModel::modelReset, this, &CurrentItem::changed);
    }
    connect(pages, &QTabWidget::currentChanged, this, &CurrentItem::changed);
}

bool CurrentItem::PictureSelected() const {
    const ActedOn catalogue = selected(Tab::Catalogue);
    return (catalogue && !catalogue.folder) || selected(Tab::Bookmarks) || selected(Tab::Search);
}

const ListedItem* CurrentItem::selectedEntry(Tab tab) const {
    if (tab == Tab::Catalogue)
        return nullptr;
    const ListKind list = ListOf(tab);
    // A view keeps a current row even when nothing is selected (it sets one
    // when it takes the focus): only a selected current row is the user's choice.
    const QTreeView* view = context_.catalogue->view(list);
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return nullptr;
    const std::vector<ListedItem>& entries = context_.catalogue->items().listed(list);
    // The pointer leads into the catalogue's own list; use it before that list changes.
    return size_t(current.row()) < entries.size() ? &entries[size_t(current.row())] : nullptr;
}

ActedOn CurrentItem::selected(Tab tab) const {
    const CatalogueItems& items = context_.catalogue->items();
    if (tab == Tab::Catalogue) {
        const qint32 id = context_.catalogue->shown().current();
        // Id 0 means no current item and is not passed to isFolder.
        return {tab, id, -1, id && items.isFolder(id)};
    }
    const ListedItem* entry = selectedEntry(tab);
    if (!entry)
        return {tab};
    // The entry lies in the same array, so its distance from the start is the row: the third entry
    // gives 2.
    const int row = int(entry - items.listed(ListOf(tab)).data());
    return {tab, items.itemOf(*entry), row, false};
}

Tab CurrentItem::activeTab() const {
    return TabAt(pages_->currentIndex());
}

ActedOn CurrentItem::of(ItemRole role) const {
    switch (role) {
    case ItemRole::Catalogue:
    case ItemRole::CatalogueShown:
        return selected(Tab::Catalogue);
    case ItemRole::TabInFront: {
        const Tab tab = activeTab();
        return tab == Tab::Search ? ActedOn{tab} : selected(tab);
    }
    case ItemRole::PictureOnScreen: {
        const Tab tab = activeTab();
        const ActedOn acted = selected(tab);
        // A folder becomes an empty result with id 0, which tests false.
        return acted.folder ? ActedOn{tab} : acted;
    }
    case ItemRole::Bookmark:
        return selected(Tab::Bookmarks);
    case ItemRole::SearchResult:
        return selected(Tab::Search);
    }
    return {};
}

ActedOn CurrentItem::take(ItemRole role) {
    if (role == ItemRole::Catalogue)
        MakeCatalogueTabActive();
    else if (role == ItemRole::CatalogueShown)
        ActivateCatalogueTab();
    return of(role);
}

void CurrentItem::setActiveTab(Tab tab) {
    // setCurrentIndex emits currentChanged before it returns, so the slots it runs, listeners of
    // changed() included, see the flag set.
    settingTab_ = true;
    pages_->setCurrentIndex(PageIndex(tab));
    settingTab_ = false;
}

void CurrentItem::ActivateCatalogueTab() {
    if (activeTab() == Tab::Catalogue)
        return;
    setActiveTab(Tab::Catalogue);
    // With no current node the id is 0 and the viewer is not called.
    if (const qint32 id = context_.catalogue->shown().current())
        context_.viewer->ShowItem(id);
}

void CurrentItem::MakeCatalogueTabActive() {
    if (activeTab() != Tab::Catalogue)
        setActiveTab(Tab::Catalogue);
}
