#include "ui/SearchCommands.h"

#include "catalogue/NameSearch.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ItemRec.h"
#include "ui/ListEvents.h"
#include "ui/PopupItems.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>

SearchCommands::SearchCommands(CommandContext& context, BookmarkCommands& bookmarks, QWidget* page,
                               QLineEdit* edit, QPushButton* button, QTreeWidget* results)
    : QObject(&context), context_(context), bookmarks_(bookmarks), Edit1(edit), Button1(button),
      TreeView3(results) {
    setObjectName(QStringLiteral("SearchCommands"));
    QWidget* window = context.window;
    SearchPopupMenu = new QMenu(window);
    SearchPopupMenu->setObjectName(QStringLiteral("SearchPopupMenu"));
    toTreeItem_ =
        AddPopupItem(SearchPopupMenu, window, "SearchToTreeTabPMenu", QStringLiteral("转到目录"),
                     19, [this] { SearchToTreeTabPMenuClick(); });
    AddPopupSeparator(SearchPopupMenu, "N22");
    toBookmarksItem_ =
        AddPopupItem(SearchPopupMenu, window, "SearchToBMpmenu", QStringLiteral("添加到书签"), 22,
                     [this] { SearchToBMpmenuClick(); });
    events_ = std::make_unique<ListEvents>(
        window, results, SearchPopupMenu,
        ListHandlers{[this](QTreeWidgetItem* entry) { TreeView3Change(entry); },
                     [this] { TreeView3DblClick(); },
                     [this](const QPoint& pos) { TreeView3MouseDown(pos); }, nullptr});

    // The window's default button while the search page is in front: Enter
    // anywhere in the window searches then.
    button->setAutoDefault(false);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this,
            [this, window] { RunCommand(window, [this] { Button1Click(); }); });
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* enter = new QShortcut(key, window);
        connect(enter, &QShortcut::activated, button, [page, button] {
            if (page->isVisible() && button->isEnabled())
                button->click();
        });
    }
}

SearchCommands::~SearchCommands() = default;

void SearchCommands::Button1Click() {
    const QString text = Edit1->text();
    if (text.isEmpty())
        return;
    Button1->setEnabled(false);
    const auto enableAgain = qScopeGuard([this] { Button1->setEnabled(true); });
    TreeView3->clear();
    const QString key = FoldAsciiLetters(text);
    // Every node, collapsed and locked folders included, top to bottom.
    QList<QTreeWidgetItem*> found;
    for (const TCatalogueTree::ListedNode& listed : context_.catalogue->tree()->nodesInOrder()) {
        if (listed.folder || !ContainsFolded(listed.text, key))
            continue;
        const TItemNode* node = AsItemNode(listed.node);
        found.append(new TItemNode(node->rec(), listed.text, ikPicture, false));
    }
    TreeView3->addTopLevelItems(found);
}

void SearchCommands::TreeView3Change(QTreeWidgetItem* entry) {
    if (entry)
        bookmarks_.ShowListedItem(entry);
}

void SearchCommands::TreeView3DblClick() {
    if (TItemNode* entry = context_.current->of(ItemRole::SearchResult).node)
        bookmarks_.LocateInCatalogue(entry);
}

void SearchCommands::SearchToTreeTabPMenuClick() {
    TreeView3DblClick();
}

void SearchCommands::SearchToBMpmenuClick() {
    if (TItemNode* entry = context_.current->of(ItemRole::SearchResult).node)
        bookmarks_.AppendBookmark(entry);
}

void SearchCommands::TreeView3MouseDown(const QPoint& pos) {
    QTreeWidgetItem* entry = TreeView3->itemAt(pos);
    if (entry)
        TreeView3->setCurrentItem(entry);
    toTreeItem_->setEnabled(entry != nullptr);
    toBookmarksItem_->setEnabled(entry != nullptr);
}
