#include "catalogue/CatalogueView.h"

#include "catalogue/CatalogueItems.h"

namespace {

constexpr qint32 Root = CatalogueItems::Root;

} // namespace

CatalogueView::CatalogueView(CatalogueItems& items, QObject* parent)
    : QObject(parent), items_(items) {
    setObjectName(QStringLiteral("CatalogueView"));
    // A fresh catalogue: closed folders, no current item; the views read the
    // whole of it once it is loaded.
    connect(&items, &CatalogueItems::aboutToReload, this, [this] {
        open_.clear();
        current_ = 0;
    });
    connect(&items, &CatalogueItems::aboutToForget, this, &CatalogueView::forgetting);
    connect(&items, &CatalogueItems::forgotten, this, &CatalogueView::forgotten);
}

bool CatalogueView::isShown(qint32 id) {
    if (!items_.contains(id))
        return false;
    for (qint32 above = items_.parentOf(id); above != Root && items_.contains(above);
         above = items_.parentOf(above))
        if (!isOpen(above))
            return false;
    return true;
}

bool CatalogueView::passGate(qint32 folder) {
    if (!items_.isLocked(folder))
        return true;
    // The folder may have gone while the question was open.
    return askPassword && askPassword(folder) && items_.contains(folder);
}

bool CatalogueView::openFolder(qint32 folder) {
    if (!items_.contains(folder) || isOpen(folder))
        return items_.contains(folder);
    if (!passGate(folder))
        return false;
    open_.insert(folder);
    emit folderOpened(folder);
    return true;
}

std::vector<qint32> CatalogueView::openAll(qint32 folder) {
    std::vector<qint32> opened;
    // Top down, one folder at a time: a folder's children are looked at only
    // once it is open, so a refused one keeps everything below it shut.
    ItemRecords& records = items_.records();
    std::vector<qint32> pending{folder};
    while (!pending.empty()) {
        const qint32 at = pending.back();
        pending.pop_back();
        if (!items_.contains(at) || !records.hasChildren(at) || at == Root)
            continue;
        const bool wasOpen = isOpen(at);
        if (!openFolder(at))
            continue;
        if (!wasOpen)
            opened.push_back(at);
        for (int row = records.childCount(at) - 1; row >= 0; --row)
            pending.push_back(records.childAt(at, row));
    }
    return opened;
}

bool CatalogueView::reveal(qint32 id) {
    if (!items_.contains(id))
        return false;
    std::vector<qint32> above;
    for (qint32 at = items_.parentOf(id); at != Root && items_.contains(at);
         at = items_.parentOf(at))
        above.push_back(at);
    for (auto it = above.rbegin(); it != above.rend(); ++it)
        if (!openFolder(*it))
            return false;
    return true;
}

void CatalogueView::closeFolder(qint32 folder) {
    if (!open_.remove(folder))
        return;
    emit folderClosed(folder);
    keepCurrentShown();
}

void CatalogueView::keepCurrentShown() {
    if (!current_ || !items_.contains(current_))
        return;
    qint32 outermost = 0;
    for (qint32 at = items_.parentOf(current_); at != Root && items_.contains(at);
         at = items_.parentOf(at))
        if (!isOpen(at))
            outermost = at;
    if (outermost)
        setCurrent(outermost);
}

bool CatalogueView::setCurrent(qint32 id) {
    if (id && !isShown(id))
        return false;
    setCurrentUnchecked(id);
    return true;
}

void CatalogueView::setCurrentUnchecked(qint32 id) {
    if (id == current_)
        return;
    current_ = id;
    emit currentChanged(id);
}

bool CatalogueView::move(qint32 id, qint32 target) {
    if (!items_.move(id, target))
        return false;
    // A drop opens the folder; a locked one asks, and stays shut when refused.
    if (!openFolder(target))
        keepCurrentShown();
    return true;
}

void CatalogueView::forgetting(qint32 id, int row) {
    ItemRecords& records = items_.records();
    if (!current_ || !records.isAbove(id, current_))
        return;
    const qint32 parent = items_.parentOf(id);
    // Known ahead of its folder, on no row of a view: the folder above.
    // Otherwise, as tree controls do, the row below takes its place, else
    // the row above, else the folder above.
    qint32 next = parent;
    if (row >= 0) {
        if (row + 1 < records.childCount(parent))
            next = records.childAt(parent, row + 1);
        else if (row > 0)
            next = records.childAt(parent, row - 1);
    }
    setCurrentUnchecked(next == Root ? 0 : next);
}

void CatalogueView::forgotten(const std::vector<qint32>& ids) {
    for (const qint32 gone : ids)
        open_.remove(gone);
}
