// Folder editing: new folders, rename, delete, and moving by dragging.
#include "ui/FolderCommands.h"

#include "platform/GbkText.h"
#include "store/ItemRows.h"
#include "store/Transaction.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ItemRec.h"
#include "ui/Prompts.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <vector>

FolderCommands::FolderCommands(CommandContext& context, BookmarkCommands& bookmarks)
    : QObject(&context), context_(context), bookmarks_(bookmarks) {
    setObjectName(QStringLiteral("FolderCommands"));
}

void FolderCommands::AddFolderRow(qint32 parentId, const TItemNode* node) {
    const TItemRec& rec = *node->rec();
    ItemRow row;
    row.id = rec.ID;
    row.pid = parentId;
    row.fname = rec.Name;
    row.folder = ikFolder;
    row.pass = rec.Pass;
    row.note = rec.Name;
    InsertItemRow(*context_.store, row);
}

void FolderCommands::PFolderMenuClick() {
    context_.current->take(ItemRole::Catalogue);
    const std::optional<QString> name = Prompts::TextPrompt(context_.window, QStringLiteral("新建"),
                                                            QStringLiteral("根目录名称：："));
    if (!name)
        return;
    TItemNode* node = context_.catalogue->AddItem(
        nullptr, *name, *name, ikFolder, [&](const TItemNode* made) { AddFolderRow(0, made); });
    context_.catalogue->SelectCatalogueNode(node);
    context_.ShowItemCounts();
}

void FolderCommands::SFolderMenuClick() {
    TItemNode* selected = context_.current->take(ItemRole::Catalogue).node;
    if (!selected) {
        Prompts::Box(context_.window, Prompts::BoxKind::Information,
                     QStringLiteral("请选择一个目录,以便建立子目录!"));
        return;
    }
    // Fixed before the prompt: a picture's folder receives the new folder. A
    // picture at the top level has none, and the folder goes to the top level.
    QTreeWidgetItem* parent = selected->isFolder() ? selected : selected->parent();
    const qint32 parentId = parent ? AsItemNode(parent)->rec()->ID : 0;
    const std::optional<QString> name = Prompts::TextPrompt(context_.window, QStringLiteral("新建"),
                                                            QStringLiteral("子目录名称：："));
    if (!name)
        return;
    TItemNode* node =
        context_.catalogue->AddItem(parent, *name, *name, ikFolder,
                                    [&](const TItemNode* made) { AddFolderRow(parentId, made); });
    context_.catalogue->SelectCatalogueNode(node);
    context_.ShowItemCounts();
}

void FolderCommands::RenameMenuClick() {
    TItemNode* node = context_.current->take(ItemRole::Catalogue).node;
    if (!node)
        return;
    const std::optional<QString> name = Prompts::TextPrompt(
        context_.window, QStringLiteral("重命名"), QStringLiteral("输入新名称：："));
    if (!name || name->isEmpty() || *name == node->rec()->Name)
        return;
    // The row first: a failure leaves record and node with the old name.
    RenameItemRow(*context_.store, node->rec()->ID, *name);
    node->rec()->Name = CutToGbkBytes(*name, ItemNameBytes);
    node->setText(0, *name);
}

void FolderCommands::DelMenuClick() {
    const ActedOn item = context_.current->take(ItemRole::TabInFront);
    if (item.tab == Tab::Bookmarks) {
        bookmarks_.DelPMenuClick();
        return;
    }
    TItemNode* node = item.node;
    if (!node)
        return;
    const QString question =
        node->isFolder() ? QStringLiteral("确认删除目录:") + node->text(0) +
                               QStringLiteral("\r及以下的所有内容吗?")
                         : QStringLiteral("确认删除图片:") + node->text(0) + QStringLiteral("吗?");
    if (!Prompts::Ask(context_.window, Prompts::BoxKind::Information, question))
        return;
    {
        // One subtree, one commit: a failure deletes nothing rather than half of it.
        Transaction transaction(*context_.store);
        DeleteChildRows(node);
        DeleteItemRow(*context_.store, node->rec()->ID);
        transaction.commit();
    }
    // The tree picks the next selection itself, and shows it.
    delete node;
    context_.ShowItemCounts();
}

void FolderCommands::DeleteChildRows(QTreeWidgetItem* node) {
    // Depth first without recursion, every item after everything below it.
    struct Level {
        QTreeWidgetItem* node;
        int next;
    };
    std::vector<Level> stack{{node, 0}};
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.node->childCount()) {
            stack.push_back({level.node->child(level.next++), 0});
            continue;
        }
        if (level.node != node)
            DeleteItemRow(*context_.store, AsItemNode(level.node)->rec()->ID);
        stack.pop_back();
    }
}

void FolderCommands::TreeView1DragOver(const QPoint& pos) {
    TCatalogueTree* TreeView1 = context_.catalogue->tree();
    TItemNode* node = AsItemNode(TreeView1->itemAt(pos));
    if (!node)
        return;
    // Passing over a folder never asks for a password: one that has one stays shut.
    if (node->kind() == ikFolder && !HasPassword(*node->rec()) && !node->isExpanded())
        node->setExpanded(true);
    QScrollBar* scroll = TreeView1->verticalScrollBar();
    if (scroll->minimum() == scroll->maximum())
        return;
    const int h = std::abs(TreeView1->font().pixelSize() > 0 ? TreeView1->font().pixelSize()
                                                             : TreeView1->fontMetrics().height());
    if (pos.y() < h) {
        scroll->triggerAction(QAbstractSlider::SliderSingleStepSub);
        TreeView1->viewport()->update();
    }
    if (pos.y() > TreeView1->height() - h - 16)
        scroll->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void FolderCommands::TreeView1DragDrop(const QPoint& pos) {
    TCatalogueTree* TreeView1 = context_.catalogue->tree();
    TItemNode* dragged = context_.current->of(ItemRole::Catalogue).node;
    if (!dragged)
        return;
    TItemNode* target = AsItemNode(TreeView1->itemAt(pos));
    if (!target || !target->isFolder() || dragged->parent() == target || target == dragged)
        return;
    for (QTreeWidgetItem* above = target->parent(); above; above = above->parent())
        if (above == dragged)
            return;
    {
        // A move, not a change of selection: the dragged node stays selected
        // and nothing is shown anew.
        const QSignalBlocker quiet(TreeView1);
        QTreeWidgetItem* from =
            dragged->parent() ? dragged->parent() : TreeView1->invisibleRootItem();
        from->removeChild(dragged);
        target->addChild(dragged);
        TreeView1->setCurrentItem(dragged);
    }
    target->setExpanded(true);
    MoveItem(*context_.store, dragged->rec()->ID, target->rec()->ID);
}
