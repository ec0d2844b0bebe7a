#pragma once

#include "ui/Tab.h"

#include <QObject>

class BookmarkCommands;
class CommandContext;
class FolderCommands;
class QAction;
class QPoint;
struct MainControls;

// The window's own handling: tabs, the left column, the catalogue tree's keys
// and mouse, the context menus' enabling, Exit and About.
class WindowCommands : public QObject {
    Q_OBJECT
public:
    // F2 and Delete in the catalogue tree run folder editing's commands; a
    // listed item is shown by the bookmark list.
    WindowCommands(CommandContext& context, const MainControls& controls, FolderCommands& folders,
                   BookmarkCommands& bookmarks);

    // The left column's widths: open, and collapsed to a strip.
    static constexpr int OpenColumnWidth = 185;
    static constexpr int CollapsedColumnWidth = 20;
    int LeftColumnWidth() const;
    void SetLeftColumnWidth(int width);

    // Whether a press on this object falls in the collapsed column's strip
    // outside the tab bar (which reports its own presses): the whole strip
    // counts as the tab strip.
    bool InCollapsedStrip(const QObject* target) const;

    // Shows the selected node of a tab's tree, or empties the panes.
    void ShowTabSelection(Tab tab);

    void PageControl1Change(int tab);
    void PageControl1MouseDown();
    void VFmenuClick();
    void BMarkMenuClick();
    void SearchMenuClick();
    void Splitter1Moved();
    // True when the key was the tree's command key and was handled.
    bool TreeView1KeyDown(int key);
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos);
    void TreePopupMenuPopup();
    void ImagePopupMenuPopup();
    void ExitMenuClick();
    void AboutMenuClick();

    // A user's tab change, until the next press on the tab strip.
    bool TabJustChanged = false;

private:
    void ViewMenuCommand(Tab tab);
    // Edit1 as wide as Panel4 less 5, the search page laid out in the column
    // first: a page not in front keeps the size it last had in front.
    void FitSearchBox();
    // Enables the picture's context menu and the tree menu's separators for
    // what commands would act on now.
    void updatePopups();

    CommandContext& context_;
    const MainControls& ui_;
    FolderCommands& folders_;
    BookmarkCommands& bookmarks_;
    // The view menu's items, by tab.
    QAction* viewItems_[3];
};
