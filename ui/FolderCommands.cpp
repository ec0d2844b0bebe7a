// Folder editing: new folders, rename, delete, and moving by dragging.
#include "ui/FolderCommands.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueTreeModel.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/LongWork.h"
#include "store/ItemRows.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/Prompts.h"
#include "ui/RunCommand.h"
#include "ui/WorkProgress.h"

#include <QAction>
#include <QScrollBar>

// The same four handlers serve two sets of actions. The second set is kept in members so that
// updateCommands can grey it; the first set is not kept, so a handler must cope by itself when
// nothing is selected.
FolderCommands::FolderCommands(CommandContext& context, BookmarkCommands& bookmarks)
    : QObject(&context), context_(context), bookmarks_(bookmarks) {
    setObjectName(QStringLiteral("FolderCommands"));
    QWidget* w = context.window;
    const auto newRoot = [this] { PFolderMenuClick(); };
    const auto newSub = [this] { SFolderMenuClick(); };
    const auto remove = [this] { DelMenuClick(); };
    const auto rename = [this] { RenameMenuClick(); };
    AddCommand(w, {"PFolderMenu", "新建根目录(&G)", "建立根目录", 16}, newRoot);
    AddCommand(w, {"SFolderMenu", "新建子目录(&Z)", "建立子目录", 16}, newSub);
    AddCommand(w, {"DelMenu", "删除(&D)...", "删除当前选择的目录或图片", 14}, remove);
    AddCommand(w, {"RenameMenu", "重命名(&R)...", "重命名当前目录或图片", 21}, rename);
    newRootPopup_ = AddCommand(w, {"NewMLPopupMenu", "新建根目录...", "新建根目录", 16}, newRoot);
    newSubPopup_ = AddCommand(w, {"NewSpMenu", "新建子目录...", "新建子目录", 16}, newSub);
    deletePopup_ = AddCommand(w, {"DelPopupMenu", "删除...", "删除", 14}, remove);
    renamePopup_ = AddCommand(w, {"ReNPMenu", "重命名...", "重命名", 21}, rename);
    connect(context.current, &CurrentItem::changed, this, &FolderCommands::updateCommands);
}

// Runs whenever the current item changes. The sub-folder entry needs a folder here, although
// SFolderMenuClick also accepts a picture and then uses the folder that holds it.
void FolderCommands::updateCommands() {
    const ActedOn item = context_.current->of(ItemRole::Catalogue);
    newRootPopup_->setEnabled(bool(item));
    newSubPopup_->setEnabled(item && item.folder);
    deletePopup_->setEnabled(bool(item));
    renamePopup_->setEnabled(bool(item));
}

// The folder has to exist before it can be selected, since newFolder gives the id. The counts come
// last so that they include it.
void FolderCommands::addFolder(qint32 parent, const QString& name) {
    const qint32 id = context_.catalogue->items().newFolder(parent, name);
    context_.catalogue->SelectCatalogueNode(id);
    context_.ShowItemCounts();
}

// What take returns is dropped on purpose: the new folder goes to the top level whatever is
// selected.
void FolderCommands::PFolderMenuClick() {
    context_.current->take(ItemRole::Catalogue);
    const std::optional<QString> name = Prompts::TextPrompt(context_.window, QStringLiteral("新建"),
                                                            QStringLiteral("根目录名称：："));
    if (name)
        addFolder(CatalogueItems::Root, *name);
}

void FolderCommands::SFolderMenuClick() {
    const ActedOn selected = context_.current->take(ItemRole::Catalogue);
    if (!selected) {
        // Without a selection there is no parent to derive, so the user is told and no name is
        // asked for.
        Prompts::Box(context_.window, Prompts::BoxKind::Information,
                     QStringLiteral("请选择一个目录,以便建立子目录!"));
        return;
    }
    // Fixed before the prompt: a picture's folder receives the new folder. A
    // picture at the top level has none, and the folder goes to the top level.
    const qint32 parent =
        selected.folder ? selected.id : context_.catalogue->items().parentOf(selected.id);
    const std::optional<QString> name = Prompts::TextPrompt(context_.window, QStringLiteral("新建"),
                                                            QStringLiteral("子目录名称：："));
    if (name)
        addFolder(parent, *name);
}

void FolderCommands::RenameMenuClick() {
    const ActedOn selected = context_.current->take(ItemRole::Catalogue);
    if (!selected)
        return;
    const std::optional<QString> name = Prompts::TextPrompt(
        context_.window, QStringLiteral("重命名"), QStringLiteral("输入新名称：："));
    // The id was read before the prompt opened, and the item may have gone while it waited, so it
    // is looked up again. A prompt that returns no name changes nothing.
    if (name && context_.catalogue->items().contains(selected.id))
        context_.catalogue->items().rename(selected.id, *name);
}

// Settles first whose delete this is, then asks, then deletes either at once or on the worker,
// depending on how many rows are affected.
void FolderCommands::DelMenuClick() {
    const ActedOn item = context_.current->take(ItemRole::TabInFront);
    // The tab is tested before the item, so with the bookmarks in front the bookmark list gets the
    // command even when there is no item here.
    if (item.tab == Tab::Bookmarks) {
        bookmarks_.DelPMenuClick();
        return;
    }
    if (!item)
        return;
    CatalogueItems& items = context_.catalogue->items();
    const QString text = items.text(item.id);
    const QString question =
        item.folder
            ? QStringLiteral("确认删除目录:") + text + QStringLiteral("\r及以下的所有内容吗?")
            : QStringLiteral("确认删除图片:") + text + QStringLiteral("吗?");
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information, question))
        return;
    // The item may have disappeared while the question was open; the rows to delete are gathered
    // only after this check, so they match the catalogue as it is now.
    if (!items.contains(item.id))
        return;
    // The catalogue picks the next current item as the tree control would, and it is shown.
    std::vector<qint32> rows = items.rowsToDelete(item.id);
    // With LargeDelete at 2000, a delete of 1999 rows runs here and one of 2000 goes to the
    // worker.
    if (rows.size() < LargeDelete) {
        items.remove(item.id);
        context_.ShowItemCounts();
        return;
    }
    // Thousands of rows (and their pages overwritten) take a while: on the
    // worker, behind the progress dialog. One transaction still: a failure
    // deletes nothing.
    auto progress =
        std::make_shared<WorkProgress>(context_, QStringLiteral("正在删除,请等待..."), false);
    // The job owns its rows by move and the callback copies the id, because both may run after
    // this method's locals are gone. The job uses only the Database it is handed and leaves the
    // catalogue's items to the callback.
    context_.work->start(
        [rows = std::move(rows)](Database& store, const std::atomic<bool>&) {
            DeleteItemRows(store, rows);
        },
        [this, id = item.id, progress](std::exception_ptr failure) mutable {
            // Lets go of the progress dialog first, so that it is not held open while RunCommand
            // deals with a failure.
            progress.reset();
            RunCommand(context_.window, [&] {
                // Rethrowing inside RunCommand skips the lines below: after a failed delete the
                // catalogue keeps its items, as the store still has their rows.
                if (failure)
                    std::rethrow_exception(failure);
                context_.catalogue->items().forgetDeleted(id);
                context_.ShowItemCounts();
            });
        });
}

// Called with the pointer's position during a drag: opens the folder under it and scrolls the tree
// near its upper and lower edges. Over an empty area it does neither.
void FolderCommands::TreeView1DragOver(const QPoint& pos) {
    TCatalogueTree* TreeView1 = context_.catalogue->tree();
    const QModelIndex at = TreeView1->indexAt(pos);
    if (!at.isValid())
        return;
    const CatalogueItems& items = context_.catalogue->items();
    const qint32 id = CatalogueTreeModel::idOf(at);
    // Passing over a folder never asks for a password: one that has one stays shut.
    if (items.isFolder(id) && !items.isLocked(id) && !TreeView1->isExpanded(at))
        TreeView1->expand(at);
    QScrollBar* scroll = TreeView1->verticalScrollBar();
    // An empty range means the whole tree fits, so there is nothing to scroll.
    if (scroll->minimum() == scroll->maximum())
        return;
    // The height of the scrolling band. A font sized in points reports a pixel size of -1, and the
    // height of its metrics is used instead.
    const int h = std::abs(TreeView1->font().pixelSize() > 0 ? TreeView1->font().pixelSize()
                                                             : TreeView1->fontMetrics().height());
    // With h at 12, positions 0 to 11 scroll up one step and 12 does not.
    if (pos.y() < h) {
        scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        TreeView1->viewport()->update();
    }
    // The lower band is 16 deeper than the upper one: in a tree 300 high with h at 12, scrolling
    // down starts at 273.
    if (pos.y() > TreeView1->height() - h - 16)
        scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

// The dragged item is taken to be the catalogue's current one. A drop that hits no row is ignored,
// so it does not move the item to the top level.
void FolderCommands::TreeView1DragDrop(const QPoint& pos) {
    const ActedOn dragged = context_.current->of(ItemRole::Catalogue);
    const QModelIndex at = context_.catalogue->tree()->indexAt(pos);
    if (!dragged || !at.isValid())
        return;
    // A move, not a change of selection: the dragged item stays current and
    // nothing is shown anew. The target opens through the gate; refused, it
    // stays shut and becomes current.
    context_.catalogue->shown().move(dragged.id, CatalogueTreeModel::idOf(at));
}
