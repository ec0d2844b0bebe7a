/*
 * Connects the search box, its button and the result list to the catalogue's search and to the
 * bookmark operations. A click or Enter runs the search over the catalogue's items; the row
 * handlers then read the result back from the catalogue's SearchResults list or from the current
 * selection, and hand a copy of the entry to BookmarkCommands. No results are stored here.
 */
#include "ui/SearchCommands.h"

#include "catalogue/CatalogueItems.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ListEvents.h"
#include "ui/RunCommand.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QTreeView>

SearchCommands::SearchCommands(CommandContext& context, BookmarkCommands& bookmarks, QWidget* page,
                               QLineEdit* edit, QPushButton* button, QTreeView* results)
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
        ListHandlers{[this](int row) { TreeView3Change(row); }, [this] { TreeView3DblClick(); },
                     [this](const QPoint& pos) { TreeView3MouseDown(pos); }, nullptr});

    // The window's default button while the search page is in front: Enter
    // anywhere in the window searches then.
    button->setAutoDefault(false);
    button->setDefault(true);
    connect(button, &QPushButton::clicked, this,
            [this, window] { RunCommand(window, [this] { Button1Click(); }); });
    // Return and the keypad's Enter are two different keys to Qt, so each needs its own shortcut.
    // The shortcuts belong to the whole window, hence the test that keeps Enter from searching
    // while another page is in front.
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
    // An empty box searches for nothing and leaves the earlier results standing.
    if (text.isEmpty())
        return;
    // While the button is disabled, neither a click nor the Enter shortcuts can start a second
    // search inside the first.
    Button1->setEnabled(false);
    // When the search throws, this guard runs before RunCommand shows the error box, so the button
    // is usable again after a failure too.
    const auto enableAgain = qScopeGuard([this] { Button1->setEnabled(true); });
    // Every picture, in shut and locked folders too, top to bottom.
    context_.catalogue->items().search(text);
}

void SearchCommands::TreeView3Change(int row) {
    const std::vector<ListedItem>& entries =
        context_.catalogue->items().listed(ListKind::SearchResults);
    // A row of -1 or one past the end of the list is passed over. The copy keeps the entry valid
    // even if the list changes during the call.
    if (row >= 0 && size_t(row) < entries.size())
        bookmarks_.ShowListedItem(ListedItem(entries[size_t(row)]));
}

void SearchCommands::TreeView3DblClick() {
    if (const ListedItem* entry = context_.current->selectedEntry(Tab::Search))
        bookmarks_.LocateInCatalogue(ListedItem(*entry));
}

void SearchCommands::SearchToTreeTabPMenuClick() {
    TreeView3DblClick();
}

void SearchCommands::SearchToBMpmenuClick() {
    if (const ListedItem* entry = context_.current->selectedEntry(Tab::Search))
        bookmarks_.AppendBookmark(ListedItem(*entry));
}

// Makes the entry under the pointer current, because the menu commands work on the selected entry
// and not on a position. Over empty space the selection stays as it was, and both menu items go
// grey so that they cannot act on an entry that was not pointed at.
void SearchCommands::TreeView3MouseDown(const QPoint& pos) {
    const QModelIndex entry = TreeView3->indexAt(pos);
    if (entry.isValid())
        TreeView3->setCurrentIndex(entry);
    toTreeItem_->setEnabled(entry.isValid());
    toBookmarksItem_->setEnabled(entry.isValid());
}
