#pragma once

#include <memory>
#include <QObject>

class BookmarkCommands;
class CommandContext;
class ListEvents;
class QAction;
class QLineEdit;
class QMenu;
class QPoint;
class QPushButton;
class QTreeView;
class QWidget;

// The search page: finds pictures of the catalogue tree by a piece of their
// name and lists them; a result is shown, located and bookmarked through the
// bookmark list's operations.
class SearchCommands : public QObject {
    Q_OBJECT
public:
    // page: the search tab, holding the search box, its button and the results.
    SearchCommands(CommandContext& context, BookmarkCommands& bookmarks, QWidget* page,
                   QLineEdit* edit, QPushButton* button, QTreeView* results);
    ~SearchCommands() override;

    void Button1Click();
    void TreeView3Change(int row);
    void TreeView3DblClick();
    void TreeView3MouseDown(const QPoint& pos);
    void SearchToTreeTabPMenuClick();
    void SearchToBMpmenuClick();

    QMenu* SearchPopupMenu;

private:
    CommandContext& context_;
    BookmarkCommands& bookmarks_;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QTreeView* TreeView3;
    std::unique_ptr<ListEvents> events_;
    QAction* toTreeItem_;
    QAction* toBookmarksItem_;
};
