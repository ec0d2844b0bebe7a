#include "ui/CurrentItem.h"

#include "ui/CommandContext.h"
#include "ui/ItemRec.h"
#include "ui/PageControl.h"
#include "ui/TreeSelection.h"
#include "ui/ViewerCommands.h"

CurrentItem::CurrentItem(CommandContext& context, TPageControl* pages, QTreeWidget* catalogue,
                         QTreeWidget* bookmarks, QTreeWidget* results)
    : QObject(&context), context_(context), pages_(pages), trees_{catalogue, bookmarks, results} {
    setObjectName(QStringLiteral("CurrentItem"));
}

TItemNode* CurrentItem::selected(Tab tab) const {
    return AsItemNode(SelectedNode(trees_[PageIndex(tab)]));
}

Tab CurrentItem::activeTab() const {
    return TabAt(pages_->currentIndex());
}

ActedOn CurrentItem::of(ItemRole role) const {
    switch (role) {
    case ItemRole::Catalogue:
    case ItemRole::CatalogueShown:
        return {selected(Tab::Catalogue), Tab::Catalogue};
    case ItemRole::TabInFront: {
        const Tab tab = activeTab();
        return {tab == Tab::Search ? nullptr : selected(tab), tab};
    }
    case ItemRole::PictureOnScreen: {
        const Tab tab = activeTab();
        TItemNode* node = selected(tab);
        if (tab == Tab::Catalogue && node && node->isFolder())
            node = nullptr;
        return {node, tab};
    }
    case ItemRole::Bookmark:
        return {selected(Tab::Bookmarks), Tab::Bookmarks};
    case ItemRole::SearchResult:
        return {selected(Tab::Search), Tab::Search};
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
    settingTab_ = true;
    pages_->setCurrentIndex(PageIndex(tab));
    settingTab_ = false;
}

void CurrentItem::ActivateCatalogueTab() {
    if (activeTab() == Tab::Catalogue)
        return;
    setActiveTab(Tab::Catalogue);
    if (const TItemNode* node = selected(Tab::Catalogue))
        context_.viewer->ShowItem(node->rec()->ID);
}

void CurrentItem::MakeCatalogueTabActive() {
    if (activeTab() != Tab::Catalogue)
        setActiveTab(Tab::Catalogue);
}
