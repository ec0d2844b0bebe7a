// The main window's controls and their places.
#include "ui/mainUnit.h"

#include "ui/CatalogueTreeView.h"
#include "ui/MainControls.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/WindowStyle.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Returns the widget in its own type, so that creating, naming and storing it fit in one
// expression.
template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Without auto-fill a child widget shows its parent's background, and the colour
// GreyTextBackground sets would not appear.
QWidget* Panel(QWidget* parent, const char* name) {
    auto* panel = Named(new QWidget(parent), name);
    panel->setAutoFillBackground(true);
    return panel;
}

// The system's grey-text colour as a panel's background.
void GreyTextBackground(QWidget* panel) {
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Disabled, QPalette::WindowText));
    panel->setPalette(palette);
}

// Names show whole in the lists, however long: the column is as wide as the
// longest name shown, at least the list's width, and the list scrolls sideways
// when it is wider.
class WholeNames : public QObject {
public:
    // The tree is the parent and so owns this object. The viewport's pointer is kept so that
    // eventFilter can compare it without calling into the tree.
    explicit WholeNames(QTreeView* tree) : QObject(tree), tree_(tree), viewport_(tree->viewport()) {
        tree->setTextElideMode(Qt::ElideNone);
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // A stretched last section takes the view's width whatever its resize mode, so a long name
        // could not widen the column.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        viewport_->installEventFilter(this);
    }

protected:
    // The viewport's last events come while the tree is half destroyed: only
    // a resize reaches into it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The minimum follows the viewport: at 180 pixels wide, contents of 90 still give a column
        // of 180, while contents of 300 give 300 and the list scrolls.
        if (event->type() == QEvent::Resize && watched == viewport_)
            tree_->header()->setMinimumSectionSize(viewport_->width());
        return QObject::eventFilter(watched, event);
    }

private:
    QTreeView* tree_;
    QWidget* viewport_;
};

// Common settings for the three lists. Tree is QTreeView unless the caller names a subclass;
// decorated gives top-level nodes their expand mark, which only TreeView1 asks for.
template <class Tree = QTreeView>
Tree* MakeTree(QWidget* parent, const char* name, const QString& hint, bool decorated) {
    auto* tree = Named(new Tree(parent), name);
    tree->setHeaderHidden(true);
    tree->setIndentation(19);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(decorated);
    // Lets the view measure one row instead of each, which holds only while all rows are equally
    // high.
    tree->setUniformRowHeights(true);
    tree->setStatusTip(hint);
    new WholeNames(tree);
    return tree;
}

} // namespace

// Panel1 and Panel5 are made without a parent, so both must be built before the splitter adopts
// them here. The order of the addWidget calls makes the left column index 0 and the picture pane
// index 1, which the stretch factors and sizes rely on.
void TForm1::BuildLayout() {
    ui_->Splitter1 = Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    ui_->Splitter1->setHandleWidth(5);
    ui_->Splitter1->setOpaqueResize(true);
    setCentralWidget(ui_->Splitter1);
    BuildLeftColumn();
    BuildPicturePane();
    ui_->Splitter1->addWidget(ui_->Panel1);
    ui_->Splitter1->addWidget(ui_->Panel5);
    // When the window is resized the left column keeps its width and the picture pane takes up the
    // difference.
    ui_->Splitter1->setStretchFactor(0, 0);
    ui_->Splitter1->setStretchFactor(1, 1);
    // For a width of 761 this gives 185 to the column, 5 to the handle and 571 to the pane.
    ui_->Splitter1->setSizes({185, 761 - 185 - 5});
}

// Stacks the tab pages above the note pane in a vertical splitter. The pages start without a
// parent and are adopted by addTab, whose order fixes the tab indexes: 0 catalogue, 1 bookmarks, 2
// search.
void TForm1::BuildLeftColumn() {
    ui_->Panel1 = Panel(nullptr, "Panel1");
    GreyTextBackground(ui_->Panel1);
    // An explicit minimum replaces the one the contents would demand; without it the column could
    // not shrink to the narrow collapsed strip.
    ui_->Panel1->setMinimumWidth(1);
    auto* column = new QVBoxLayout(ui_->Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    ui_->Splitter2 = Named(new QSplitter(Qt::Vertical, ui_->Panel1), "Splitter2");
    ui_->Splitter2->setHandleWidth(5);
    column->addWidget(ui_->Splitter2);

    ui_->PageControl1 = Named(new TPageControl(ui_->Splitter2), "PageControl1");
    ui_->PageControl1->setMinimumSize(1, 1);
    ui_->TreeTab = Named(new QWidget, "TreeTab");
    ui_->TreeView1 =
        MakeTree<TCatalogueTree>(ui_->TreeTab, "TreeView1", QStringLiteral("目录"), true);
    ShowBranchLines(ui_->TreeView1);
    (new QVBoxLayout(ui_->TreeTab))->addWidget(ui_->TreeView1);
    ui_->BMarkTab = Named(new QWidget, "BMarkTab");
    ui_->TreeView2 = MakeTree(ui_->BMarkTab, "TreeView2", QStringLiteral("书签"), false);
    (new QVBoxLayout(ui_->BMarkTab))->addWidget(ui_->TreeView2);

    ui_->SearchTab = Named(new QWidget, "SearchTab");
    auto* search = new QVBoxLayout(ui_->SearchTab);
    ui_->Panel2 = Named(new QWidget(ui_->SearchTab), "Panel2");
    // Of these 105 pixels Panel3 takes 25, and Panel4, the stretching item, gets the other 80.
    ui_->Panel2->setFixedHeight(105);
    auto* header = new QVBoxLayout(ui_->Panel2);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    ui_->Panel3 = Named(new QWidget(ui_->Panel2), "Panel3");
    ui_->Panel3->setFixedHeight(25);
    header->addWidget(ui_->Panel3);
    ui_->Label1 = Named(new QLabel(QStringLiteral("输入要查找的内容:"), ui_->Panel3), "Label1");
    ui_->Label1->move(8, 6);
    ui_->Panel4 = Named(new QWidget(ui_->Panel2), "Panel4");
    ui_->Panel4->setMinimumWidth(1);
    header->addWidget(ui_->Panel4, 1);
    ui_->Edit1 = Named(new QLineEdit(ui_->Panel4), "Edit1");
    // Panel4 has no layout, so its children stay at these coordinates until code moves or resizes
    // them.
    ui_->Edit1->setGeometry(2, 0, 150, 21);
    ui_->Button1 = Named(new QPushButton(QStringLiteral("查找"), ui_->Panel4), "Button1");
    ui_->Button1->setGeometry(39, 30, 75, 25);
    ui_->Label2 = Named(new QLabel(QStringLiteral("查找结果:"), ui_->Panel4), "Label2");
    ui_->Label2->move(5, 64);
    ui_->TreeView3 = MakeTree(ui_->SearchTab, "TreeView3", QStringLiteral("查找结果"), false);
    search->addWidget(ui_->Panel2);
    search->addWidget(ui_->TreeView3);
    // Has to come after the three layouts are made, since layout() is null before that.
    for (QWidget* tab : {ui_->TreeTab, ui_->BMarkTab, ui_->SearchTab})
        tab->layout()->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(0);

    ui_->PageControl1->addTab(ui_->TreeTab, QStringLiteral("目录"));
    ui_->PageControl1->addTab(ui_->BMarkTab, QStringLiteral("书签"));
    ui_->PageControl1->addTab(ui_->SearchTab, QStringLiteral("查找"));

    ui_->Panel6 = Panel(ui_->Splitter2, "Panel6");
    GreyTextBackground(ui_->Panel6);
    auto* note = new QHBoxLayout(ui_->Panel6);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(0);
    ui_->Panel7 = Panel(ui_->Panel6, "Panel7");
    GreyTextBackground(ui_->Panel7);
    ui_->Panel7->setFixedWidth(25);
    ui_->Label3 = Named(new QLabel(ui_->Panel7), "Label3");
    ui_->Label3->move(5, 0);
    ui_->Memo1 = Named(new QPlainTextEdit(ui_->Panel6), "Memo1");
    ui_->Memo1->setReadOnly(true);
    ui_->Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ui_->Memo1->setStatusTip(QStringLiteral("当前目录或图片的注解"));
    note->addWidget(ui_->Panel7);
    note->addWidget(ui_->Memo1);
    ui_->Splitter2->addWidget(ui_->PageControl1);
    ui_->Splitter2->addWidget(ui_->Panel6);
    // Extra height goes to the tab pages; the note pane keeps its own.
    ui_->Splitter2->setStretchFactor(0, 1);
    ui_->Splitter2->setStretchFactor(1, 0);
    // Asks for 410 and 120 pixels; the splitter adapts both to the height it really has.
    ui_->Splitter2->setSizes({530 - 120, 120});
}

// Image1 and Image2 lie at the same origin in one content widget, so either can stand in the
// other's place; Image2 starts hidden.
void TForm1::BuildPicturePane() {
    ui_->Panel5 = Panel(nullptr, "Panel5");
    auto* pane = new QVBoxLayout(ui_->Panel5);
    pane->setContentsMargins(0, 0, 0, 0);
    ui_->ScrollBox1 = Named(new QScrollArea(ui_->Panel5), "ScrollBox1");
    ui_->ScrollBox1->setStatusTip(QStringLiteral("Vorlamo"));
    QPalette grey = ui_->ScrollBox1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128)); // the system's grey
    ui_->ScrollBox1->setPalette(grey);
    ui_->ScrollBox1->setBackgroundRole(QPalette::Window);
    // The content keeps the size it is given, and scroll bars appear once it exceeds the view.
    // Having no layout, it does not grow with a picture: code that enlarges an image must resize
    // the content too, or the rest cannot be scrolled to.
    ui_->ScrollBox1->setWidgetResizable(false);
    ui_->ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* content = Named(new QWidget, "ScrollBox1Content");
    ui_->Image1 = Named(new PictureView(content), "Image1");
    ui_->Image1->setGeometry(0, 0, 105, 105);
    ui_->Image2 = Named(new PictureView(content), "Image2");
    ui_->Image2->setGeometry(0, 0, 105, 105);
    ui_->Image2->hide();
    content->resize(105, 105);
    ui_->ScrollBox1->setWidget(content);
    pane->addWidget(ui_->ScrollBox1);
}
