// The window's own handling: tabs, the left column, the status bar's hint,
// the catalogue tree's keys and mouse, the context menus' enabling.
#include "ui/About.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/RunCommand.h"
#include "ui/TreeSelection.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTreeWidget>

namespace {
// These values are the page indexes of PageControl1 and also index ViewItems and the trees array
// in ShowTabSelection. Reordering the pages means changing all of them together.
enum Tab { CatalogueTab = 0, BookmarkTab = 1, SearchPage = 2 };
const char* const ViewItems[] = {"VFmenu", "BMarkMenu", "SearchMenu"};
} // namespace

// An empty size list yields 0, which callers treat as a collapsed column.
int TForm1::LeftColumnWidth() const {
    return Splitter1->sizes().value(0);
}

// Moves the divider without changing the total: with sizes 200 and 560, a width of 20 gives 20 and
// 740. The lower bound of 0 covers a width larger than the total.
void TForm1::SetLeftColumnWidth(int width) {
    const QList<int> sizes = Splitter1->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    Splitter1->setSizes({width, std::max(0, total - width)});
}

// setCurrentIndex emits currentChanged before it returns, so the flag is up exactly while a
// handler might need to know that code, not the user, switched the tab.
void TForm1::SetActiveTab(int tab) {
    settingTab_ = true;
    PageControl1->setCurrentIndex(tab);
    settingTab_ = false;
}

void TForm1::ShowStatusHint(const QString& hint) {
    StatusPanels[0]->setText(hint);
}

// Callers must allow for null, as when nothing is selected.
TItemNode* TForm1::SelectedCatalogueNode() const {
    return AsItemNode(SelectedNode(TreeView1));
}

// The tab must be 0, 1 or 2, as it indexes the array unchecked. Without a selection both picture
// and note are emptied, so nothing from the previous tab stays beside the new one.
void TForm1::ShowTabSelection(int tab) {
    QTreeWidget* const trees[] = {TreeView1, TreeView2, TreeView3};
    QTreeWidgetItem* selected = SelectedNode(trees[tab]);
    if (selected && tab == CatalogueTab) {
        if (const TItemNode* node = AsItemNode(selected))
            ShowItem(node->rec()->ID);
    } else if (selected) {
        ShowListedItem(selected);
    } else {
        // The zoomed view, if in front, stays until the next picture or actual size.
        Image1->clear();
        Memo1->clear();
    }
}

// Switches and then shows the catalogue's selected item; when the tab is already in front, the
// pane is not reloaded. MakeCatalogueTabActive switches only and leaves the pane as it is.
void TForm1::ActivateCatalogueTab() {
    if (PageControl1->currentIndex() == CatalogueTab)
        return;
    SetActiveTab(CatalogueTab);
    if (const TItemNode* node = SelectedCatalogueNode())
        ShowItem(node->rec()->ID);
}

void TForm1::MakeCatalogueTabActive() {
    if (PageControl1->currentIndex() != CatalogueTab)
        SetActiveTab(CatalogueTab);
}

void TForm1::PageControl1Change(int tab) {
    // The mouse press that switched the tab also reaches PageControl1MouseDown. The flag makes
    // that press count as the switch alone; otherwise it would fold the column just opened.
    TabJustChanged = true;
    if (LeftColumnWidth() <= CollapsedColumnWidth)
        SetLeftColumnWidth(OpenColumnWidth);
    // Edit1 is sized by hand to 5 pixels less than its panel, so a panel 200 wide gives 195. This
    // follows the widening above so that it does not use the collapsed width.
    Edit1->resize(Panel4->width() - 5, Edit1->height());
    Item(ViewItems[tab])->setChecked(true);
    if (tab == SearchPage)
        Edit1->setFocus();
    ShowTabSelection(tab);
}

// A press on the tab already in front toggles the column: an open one folds to
// CollapsedColumnWidth, and the next press brings it back to OpenColumnWidth, not to the width it
// had before.
void TForm1::PageControl1MouseDown() {
    if (TabJustChanged) {
        TabJustChanged = false;
        return;
    }
    SetLeftColumnWidth(LeftColumnWidth() > CollapsedColumnWidth ? CollapsedColumnWidth
                                                                : OpenColumnWidth);
}

// The view menu: the tab comes to the front as a command makes it (no
// tab-change handling, so Edit1 keeps its width), then its selection is shown.
void TForm1::ViewMenuCommand(int tab) {
    SetActiveTab(tab);
    Item(ViewItems[tab])->setChecked(true);
    if (tab == SearchPage)
        Edit1->setFocus();
    // Only ever opens the column: choosing the same view again does not fold it, unlike a second
    // press on its tab.
    if (LeftColumnWidth() <= CollapsedColumnWidth)
        SetLeftColumnWidth(OpenColumnWidth);
    ShowTabSelection(tab);
}

void TForm1::VFmenuClick() {
    ViewMenuCommand(CatalogueTab);
}
void TForm1::BMarkMenuClick() {
    ViewMenuCommand(BookmarkTab);
}
void TForm1::SearchMenuClick() {
    ViewMenuCommand(SearchPage);
}

void TForm1::Splitter1Moved() {
    // The picture side is held to at least 200 pixels first, then the left column is checked for
    // snapping shut. The order matters: sizes 100 and 140 become 40 and 200, and 40 is then narrow
    // enough to collapse.
    const QList<int> sizes = Splitter1->sizes();
    if (sizes.value(1) < 200)
        SetLeftColumnWidth(sizes.value(0) + sizes.value(1) - 200);
    Edit1->resize(Panel4->width() - 5, Edit1->height());
    // The splitter's minimum is 50: narrower snaps shut, and a shut column
    // stays a 20-pixel strip whose tabs still take clicks.
    if (LeftColumnWidth() <= 50)
        SetLeftColumnWidth(CollapsedColumnWidth);
}

// The result tells eventFilter whether to withhold the key. With no node selected, even F2 and
// Delete are passed on to the tree.
bool TForm1::TreeView1KeyDown(int key) {
    if (!SelectedNode(TreeView1))
        return false;
    if (key == Qt::Key_F2) {
        RenameMenuClick();
        return true;
    }
    if (key == Qt::Key_Delete) {
        DelMenuClick();
        return true;
    }
    return false;
}

// Runs from the event filter, before the tree sees the press, so the context menu that follows is
// enabled for the node under the pointer. A right press on empty space keeps the current
// selection.
void TForm1::TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos) {
    if (button != Qt::RightButton)
        return;
    if (QTreeWidgetItem* node = TreeView1->itemAt(pos))
        TreeView1->setCurrentItem(node);
}

// Call this before the menu is shown. Of the ten items, a folder enables eight, a picture six and
// no selection none.
void TForm1::TreePopupMenuPopup() {
    const TItemNode* node = SelectedCatalogueNode();
    const bool picture = node && !node->isFolder();
    const bool folder = node && node->isFolder();
    const struct {
        const char* name;
        bool enabled;
    } items[] = {
        {"NewMLPopupMenu", node != nullptr},
        {"NewSpMenu", folder},
        {"MLPassPMenu", folder},
        {"AddPicPMenu", folder},
        {"ImportPMenu", folder},
        {"SaveASPMenu", picture},
        {"BMPMenu", picture},
        {"DelPopupMenu", node != nullptr},
        {"ReNPMenu", node != nullptr},
        {"NotePopupMenu", node != nullptr},
    };
    for (const auto& item : items)
        Item(item.name)->setEnabled(item.enabled);
    if (!node)
        for (const char* separator : {"N47", "N48", "N39"})
            Item(separator)->setEnabled(false);
}

// A selection in any of the three trees is enough, whichever tab is in front, except that a folder
// in the catalogue tree does not count. All actions get the same state.
void TForm1::ImagePopupMenuPopup() {
    const TItemNode* node = SelectedCatalogueNode();
    const bool enabled =
        (node && !node->isFolder()) || SelectedNode(TreeView2) || SelectedNode(TreeView3);
    for (QAction* action : ImagePopupMenu->actions())
        action->setEnabled(enabled);
}

// Goes through closeEvent like the window's own close button, so the program can still be kept
// open there.
void TForm1::ExitMenuClick() {
    close();
}

bool TForm1::event(QEvent* event) {
    // Hints of highlighted menu items and of controls go to status panel 0.
    if (event->type() == QEvent::StatusTip) {
        ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == TreeView1 && event->type() == QEvent::KeyPress) {
        bool handled = false;
        RunCommand(this,
                   [&] { handled = TreeView1KeyDown(static_cast<QKeyEvent*>(event)->key()); });
        // Stays false if the command throws before assigning it, and the tree then handles the key
        // itself.
        return handled;
    }
    if (watched == TreeView1->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        RunCommand(this, [&] { TreeView1MouseDown(mouse->button(), mouse->position().toPoint()); });
        return false;
    }
    if (event->type() == QEvent::Enter && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->window() == this) {
        // The hint of the control under the pointer, or of the nearest enclosing one.
        for (auto* widget = qobject_cast<QWidget*>(watched); widget;
             widget = widget->parentWidget()) {
            if (!widget->statusTip().isEmpty() || widget == this) {
                ShowStatusHint(widget->statusTip());
                break;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::AboutMenuClick() {
    // The box lives on the stack, so it is destroyed as soon as Exec returns.
    TAboutBox box(this);
    Prompts::Exec(box);
}
