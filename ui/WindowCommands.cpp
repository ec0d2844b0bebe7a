// The window's own handling: tabs, the left column, the catalogue tree's keys
// and mouse, the context menus' enabling.
#include "ui/WindowCommands.h"

#include "catalogue/CatalogueItems.h"
#include "ui/About.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/FolderCommands.h"
#include "ui/MainControls.h"
#include "ui/PageControl.h"
#include "ui/Prompts.h"
#include "ui/ViewerCommands.h"

#include <QAction>
#include <QActionGroup>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSplitter>
#include <QTabBar>

WindowCommands::WindowCommands(CommandContext& context, const MainControls& controls,
                               FolderCommands& folders, BookmarkCommands& bookmarks)
    : QObject(&context), context_(context), ui_(controls), folders_(folders),
      bookmarks_(bookmarks) {
    setObjectName(QStringLiteral("WindowCommands"));
    QWidget* w = context.window;
    // The view menu's three radio items; a user's tab change moves the mark too.
    auto* views = new QActionGroup(this);
    viewItems_[PageIndex(Tab::Catalogue)] =
        AddCommand(w, {"VFmenu", "目录(&M)", "显示目录栏"}, [this] { VFmenuClick(); });
    viewItems_[PageIndex(Tab::Bookmarks)] =
        AddCommand(w, {"BMarkMenu", "书签(&B)", "显示书签栏"}, [this] { BMarkMenuClick(); });
    viewItems_[PageIndex(Tab::Search)] =
        AddCommand(w, {"SearchMenu", "查找(&S)", "显示查找栏"}, [this] { SearchMenuClick(); });
    for (QAction* item : viewItems_) {
        item->setCheckable(true);
        views->addAction(item);
    }
    viewItems_[PageIndex(Tab::Catalogue)]->setChecked(true);
    AddCommand(w, {"ExitMenu", "退出(&X)", "退出图片管理系统", 2}, [this] { ExitMenuClick(); });
    AddCommand(w, {"AboutMenu", "关于(&A)...", "关于本系统", 23}, [this] { AboutMenuClick(); });
    connect(context.current, &CurrentItem::changed, this, &WindowCommands::updatePopups);
}

int WindowCommands::LeftColumnWidth() const {
    return ui_.Splitter1->sizes().value(0);
}

void WindowCommands::SetLeftColumnWidth(int width) {
    const QList<int> sizes = ui_.Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    ui_.Splitter1->setSizes({width, std::max(0, total - width)});
}

bool WindowCommands::InCollapsedStrip(const QObject* target) const {
    const auto* widget = qobject_cast<const QWidget*>(target);
    if (!widget || LeftColumnWidth() > CollapsedColumnWidth)
        return false;
    QTabBar* bar = ui_.PageControl1->pageTabBar();
    return (widget == ui_.Panel1 || ui_.Panel1->isAncestorOf(widget)) && widget != bar &&
           !bar->isAncestorOf(widget);
}

void WindowCommands::FitSearchBox() {
    QWidget* pages = ui_.PageControl1->pageArea();
    ui_.SearchTab->setGeometry(pages->contentsRect());
    for (QWidget* laidOut : {ui_.SearchTab, ui_.Panel2}) {
        laidOut->layout()->invalidate();
        laidOut->layout()->activate();
    }
    ui_.Edit1->resize(ui_.Panel4->width() - 5, ui_.Edit1->height());
}

void WindowCommands::ShowTabSelection(Tab tab) {
    const ListedItem* entry = context_.current->selectedEntry(tab);
    if (tab == Tab::Catalogue && context_.current->selected(tab))
        context_.viewer->ShowItem(context_.current->selected(tab).id);
    else if (entry)
        bookmarks_.ShowListedItem(ListedItem(*entry));
    else
        // The zoomed view, if in front, stays until the next picture or actual size.
        context_.viewer->ClearPane();
}

void WindowCommands::PageControl1Change(int tab) {
    TabJustChanged = true;
    if (LeftColumnWidth() <= CollapsedColumnWidth)
        SetLeftColumnWidth(OpenColumnWidth);
    FitSearchBox();
    viewItems_[PageIndex(TabAt(tab))]->setChecked(true);
    if (TabAt(tab) == Tab::Search)
        ui_.Edit1->setFocus();
    ShowTabSelection(TabAt(tab));
}

void WindowCommands::PageControl1MouseDown() {
    if (TabJustChanged) {
        TabJustChanged = false;
        return;
    }
    SetLeftColumnWidth(LeftColumnWidth() > CollapsedColumnWidth ? CollapsedColumnWidth
                                                                : OpenColumnWidth);
}

// The view menu: the tab comes to the front as a command makes it (no
// tab-change handling, so Edit1 keeps its width), then its selection is shown.
void WindowCommands::ViewMenuCommand(Tab tab) {
    context_.current->setActiveTab(tab);
    viewItems_[PageIndex(tab)]->setChecked(true);
    if (tab == Tab::Search)
        ui_.Edit1->setFocus();
    if (LeftColumnWidth() <= CollapsedColumnWidth)
        SetLeftColumnWidth(OpenColumnWidth);
    ShowTabSelection(tab);
}

void WindowCommands::VFmenuClick() {
    ViewMenuCommand(Tab::Catalogue);
}
void WindowCommands::BMarkMenuClick() {
    ViewMenuCommand(Tab::Bookmarks);
}
void WindowCommands::SearchMenuClick() {
    ViewMenuCommand(Tab::Search);
}

void WindowCommands::Splitter1Moved() {
    const QList<int> sizes = ui_.Splitter1->sizes();
    if (sizes.value(1) < 200)
        SetLeftColumnWidth(sizes.value(0) + sizes.value(1) - 200);
    FitSearchBox();
    // The splitter's minimum is 50: narrower snaps shut, and a shut column
    // stays a 20-pixel strip whose tabs still take clicks.
    if (LeftColumnWidth() <= 50)
        SetLeftColumnWidth(CollapsedColumnWidth);
}

bool WindowCommands::TreeView1KeyDown(int key) {
    if (!context_.current->of(ItemRole::Catalogue))
        return false;
    if (key == Qt::Key_F2) {
        folders_.RenameMenuClick();
        return true;
    }
    if (key == Qt::Key_Delete) {
        folders_.DelMenuClick();
        return true;
    }
    return false;
}

void WindowCommands::TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos) {
    if (button != Qt::RightButton)
        return;
    if (const QModelIndex at = ui_.TreeView1->indexAt(pos); at.isValid())
        ui_.TreeView1->setCurrentIndex(at);
}

void WindowCommands::TreePopupMenuPopup() {
    context_.current->Announce();
}

void WindowCommands::ImagePopupMenuPopup() {
    context_.current->Announce();
}

void WindowCommands::updatePopups() {
    if (!ui_.TreePopupMenu)
        return; // the menus are placed after the subsystems are made
    // The commands of the tree's menu are enabled by their subsystems; its
    // separators go grey with them when nothing is selected.
    const bool selected = bool(context_.current->of(ItemRole::Catalogue));
    for (QAction* action : ui_.TreePopupMenu->actions())
        if (action->isSeparator())
            action->setEnabled(selected);
    // The picture's menu is all there or all grey.
    const bool picture = context_.current->PictureSelected();
    for (QAction* action : ui_.ImagePopupMenu->actions())
        action->setEnabled(picture);
}

void WindowCommands::ExitMenuClick() {
    context_.window->close();
}

void WindowCommands::AboutMenuClick() {
    TAboutBox box(context_.window);
    Prompts::Exec(box);
}
