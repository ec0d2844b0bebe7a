/*
 * Drives a real TForm1 from tests, with commands going through its actions and controls looked up
 * by object name. start() builds on create() and stops there when FormCreate refuses. trigger()
 * runs a command and then waits for the worker, so a test can check the outcome on its next line.
 * The control accessors share Required, which ends the program when a child is missing, and
 * catalogue(), current() and viewer() go on from there through the CommandContext. Node lookups
 * and selection work on TreeView1 by way of the helpers in Nodes.
 */
#include "support/MainWindow.h"

#include "catalogue/LongWork.h"
#include "store/Statement.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/ToolkitLanguage.h"
#include "ui/ViewerCommands.h"
#include "ui/WindowCommands.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

// Every test program sees the toolkit's dialogs in the language the program gives them.
static void TranslateToolkit() {
    InstallToolkitTranslation();
}
// Qt calls this while the application object is being constructed, so no test program has to call
// it itself.
Q_COREAPP_STARTUP_FUNCTION(TranslateToolkit)

MainWindow::MainWindow(const QString& path, SessionOptions options)
    : form_(std::make_unique<TForm1>(path, std::move(options))) {}

MainWindow::~MainWindow() = default;

bool MainWindow::create() {
    return form_->FormCreate();
}

bool MainWindow::start() {
    if (!create())
        return false;
    form_->show();
    return QTest::qWaitForWindowExposed(form_.get());
}

void MainWindow::trigger(const char* action) {
    // A failed QVERIFY2 records the failure and returns from trigger() only; the calling test
    // function runs on.
    QAction* item = Item(action);
    QVERIFY2(item, action);
    QVERIFY2(item->isEnabled(), action);
    // A command given while work runs (the progress dialog keeps it out) starts none.
    const bool running = context().work->busy();
    // busy() has to be read before this call, since the command may itself start work and would
    // then look like one given during older work. With older work still running there is no wait,
    // so a test can go on acting in the middle of it.
    item->trigger();
    if (!running)
        waitForWork();
}

void MainWindow::waitForWork() const {
    WaitForWork(*form_);
}

void WaitForWork(QWidget& window) {
    // Imports, large deletes and re-keying run on the worker; their end, and
    // whatever it tells, comes through the event loop.
    const LongWork* work = window.findChild<CommandContext*>()->work;
    // The macro keeps processing events while it polls, which lets the worker's end be delivered
    // to this thread. After 120000 ms, two minutes, it records a failure and returns.
    QTRY_VERIFY_WITH_TIMEOUT(!work->busy(), 120000);
}

QAction* MainWindow::Item(const char* name) const {
    return form_->Item(name);
}

template <class Widget> static Widget* Required(const TForm1& form, const char* name) {
    auto* widget = form.findChild<Widget*>(QLatin1String(name));
    // Stopping here names the missing control, where a null pointer would crash later in whichever
    // test used it.
    if (!widget)
        qFatal("the main window has no %s", name);
    return widget;
}

TCatalogueTree* MainWindow::TreeView1() const {
    return Required<TCatalogueTree>(*form_, "TreeView1");
}
QTreeView* MainWindow::TreeView2() const {
    return Required<QTreeView>(*form_, "TreeView2");
}
QTreeView* MainWindow::TreeView3() const {
    return Required<QTreeView>(*form_, "TreeView3");
}
QPlainTextEdit* MainWindow::Memo1() const {
    return Required<QPlainTextEdit>(*form_, "Memo1");
}
PictureView* MainWindow::Image1() const {
    return Required<PictureView>(*form_, "Image1");
}
PictureView* MainWindow::Image2() const {
    return Required<PictureView>(*form_, "Image2");
}
QScrollArea* MainWindow::ScrollBox1() const {
    return Required<QScrollArea>(*form_, "ScrollBox1");
}
TPageControl* MainWindow::PageControl1() const {
    return Required<TPageControl>(*form_, "PageControl1");
}
QLineEdit* MainWindow::Edit1() const {
    return Required<QLineEdit>(*form_, "Edit1");
}
QWidget* MainWindow::Panel4() const {
    return Required<QWidget>(*form_, "Panel4");
}
QSplitter* MainWindow::Splitter1() const {
    return Required<QSplitter>(*form_, "Splitter1");
}
QLabel* MainWindow::Label3() const {
    return Required<QLabel>(*form_, "Label3");
}
QMenu* MainWindow::TreePopupMenu() const {
    return Required<QMenu>(*form_, "TreePopupMenu");
}
QMenu* MainWindow::ImagePopupMenu() const {
    return Required<QMenu>(*form_, "ImagePopupMenu");
}
QLabel* MainWindow::statusPanel(StatusPanel which) const {
    return Required<StatusPanels>(*form_, "StatusPanels")->panel(which);
}

CommandContext& MainWindow::context() const {
    return *Required<CommandContext>(*form_, "CommandContext");
}
Catalogue& MainWindow::catalogue() const {
    return *context().catalogue;
}
CurrentItem& MainWindow::current() const {
    return *context().current;
}
ViewerCommands& MainWindow::viewer() const {
    return *context().viewer;
}
WindowCommands& MainWindow::windowCommands() const {
    return *Required<WindowCommands>(*form_, "WindowCommands");
}

Node MainWindow::node(const QString& text) const {
    return FindNode(TreeView1(), text);
}

void MainWindow::select(const Node& node) const {
    // A person sees a node before clicking it: the folders above it open
    // first, outermost first, each through the gate.
    std::vector<Node> above;
    // The walk goes upwards, so for a node C inside B inside A it collects B, then A; the reverse
    // loop below opens A first. A null node has a null parent, so nothing is opened and SetCurrent
    // clears the selection.
    for (Node folder = node.parent(); folder; folder = folder.parent())
        above.push_back(folder);
    for (auto folder = above.rbegin(); folder != above.rend(); ++folder)
        if (!folder->isExpanded())
            folder->setExpanded(true);
    SetCurrent(TreeView1(), node);
}

Node MainWindow::selected() const {
    const Node current = CurrentNode(TreeView1());
    // A view can keep a current row after its selection is cleared, so being current is not
    // enough.
    return current.isSelected() ? current : Node();
}

int RowCount(Database& db) {
    Statement count(db, "SELECT count(*) FROM PData");
    // An aggregate without GROUP BY yields exactly one row, 0 for an empty table, so a single step
    // is enough.
    count.step();
    return int(count.integer(0));
}
