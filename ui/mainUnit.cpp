#include "ui/mainUnit.h"

#include "ui/CatalogueTreeView.h"
#include "ui/Fonts.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/RunCommand.h"
#include "ui/TreeSelection.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class W> W* Named(W* widget, const char* name) {
    widget->setObjectName(QLatin1String(name));
    return widget;
}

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

template <class Tree = QTreeWidget>
Tree* MakeTree(QWidget* parent, const char* name, const QString& hint, bool decorated) {
    auto* tree = Named(new Tree(parent), name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setIndentation(19);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setRootIsDecorated(decorated);
    tree->setUniformRowHeights(true);
    tree->setStatusTip(hint);
    return tree;
}

} // namespace

QString TForm1::DefaultDatabasePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("show.mdb"));
}

TForm1::TForm1(const QString& databasePath, QWidget* parent)
    : QMainWindow(parent), DatabasePath(databasePath) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vorlamo"));
    setFont(SongFont(13));
    BuildLayout();
    BuildMenus();
    BuildToolBar();
    BuildPopupMenus();
    ConnectHandlers();
    resize(761, 530);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    TreeView1->setFocus();
}

TForm1::~TForm1() {
    FormDestroy();
}

void TForm1::ConnectHandlers() {
    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this,
            [this] { RunCommand(this, [&] { TreeView1Change(SelectedNode(TreeView1)); }); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!settingTab_)
            RunCommand(this, [&] { PageControl1Change(tab); });
    });
    connect(PageControl1->pageTabBar(), &TPageTabBar::pressed, this,
            [this] { RunCommand(this, [&] { PageControl1MouseDown(); }); });
    connect(Splitter1, &QSplitter::splitterMoved, this,
            [this] { RunCommand(this, [&] { Splitter1Moved(); }); });
    TreeView1->onDragOver = [this](const QPoint& pos) {
        RunCommand(this, [&] { TreeView1DragOver(pos); });
    };
    TreeView1->onDrop = [this](const QPoint& pos) {
        RunCommand(this, [&] { TreeView1DragDrop(pos); });
    };
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    TreeView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(TreeView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        TreePopupMenuPopup();
        TreePopupMenu->popup(TreeView1->viewport()->mapToGlobal(pos));
    });
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Image1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        ImagePopupMenuPopup();
        ImagePopupMenu->popup(Image1->mapToGlobal(pos));
    });
    connect(Image1, &PictureView::doubleClicked, this,
            [this] { RunCommand(this, [&] { Image1DblClick(); }); });
    for (PictureView* view : {Image1, Image2})
        connect(view, &PictureView::drawFailed, this, [this](const QString& reason) {
            // Not from inside the paint event: the box opens once drawing is over.
            QMetaObject::invokeMethod(
                this, [this, reason] { Prompts::ErrorBox(this, reason); }, Qt::QueuedConnection);
        });
    // Hints of the control under the pointer, for the status bar.
    qApp->installEventFilter(this);
}

void TForm1::BuildLayout() {
    Splitter1 = Named(new QSplitter(Qt::Horizontal, this), "Splitter1");
    Splitter1->setHandleWidth(5);
    Splitter1->setOpaqueResize(true);
    setCentralWidget(Splitter1);
    BuildLeftColumn();
    BuildPicturePane();
    Splitter1->addWidget(Panel1);
    Splitter1->addWidget(Panel5);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({185, 761 - 185 - 5});
    BuildStatusBar();
}

void TForm1::BuildLeftColumn() {
    Panel1 = Panel(nullptr, "Panel1");
    GreyTextBackground(Panel1);
    Panel1->setMinimumWidth(1);
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    Splitter2 = Named(new QSplitter(Qt::Vertical, Panel1), "Splitter2");
    Splitter2->setHandleWidth(5);
    column->addWidget(Splitter2);

    PageControl1 = Named(new TPageControl(Splitter2), "PageControl1");
    PageControl1->setMinimumSize(1, 1);
    TreeTab = Named(new QWidget, "TreeTab");
    TreeView1 = MakeTree<TCatalogueTree>(TreeTab, "TreeView1", QStringLiteral("目录"), true);
    (new QVBoxLayout(TreeTab))->addWidget(TreeView1);
    BMarkTab = Named(new QWidget, "BMarkTab");
    TreeView2 = MakeTree(BMarkTab, "TreeView2", QStringLiteral("书签"), false);
    (new QVBoxLayout(BMarkTab))->addWidget(TreeView2);

    SearchTab = Named(new QWidget, "SearchTab");
    auto* search = new QVBoxLayout(SearchTab);
    Panel2 = Named(new QWidget(SearchTab), "Panel2");
    Panel2->setFixedHeight(105);
    auto* header = new QVBoxLayout(Panel2);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(0);
    Panel3 = Named(new QWidget(Panel2), "Panel3");
    Panel3->setFixedHeight(25);
    header->addWidget(Panel3);
    Label1 = Named(new QLabel(QStringLiteral("输入要查找的内容:"), Panel3), "Label1");
    Label1->move(8, 6);
    Panel4 = Named(new QWidget(Panel2), "Panel4");
    Panel4->setMinimumWidth(1);
    header->addWidget(Panel4, 1);
    Edit1 = Named(new QLineEdit(Panel4), "Edit1");
    Edit1->setGeometry(2, 0, 150, 21);
    Button1 = Named(new QPushButton(QStringLiteral("查找"), Panel4), "Button1");
    Button1->setGeometry(39, 30, 75, 25);
    Label2 = Named(new QLabel(QStringLiteral("查找结果:"), Panel4), "Label2");
    Label2->move(5, 64);
    TreeView3 = MakeTree(SearchTab, "TreeView3", QStringLiteral("查找结果"), false);
    search->addWidget(Panel2);
    search->addWidget(TreeView3);
    for (QWidget* tab : {TreeTab, BMarkTab, SearchTab})
        tab->layout()->setContentsMargins(0, 0, 0, 0);
    search->setSpacing(0);

    PageControl1->addTab(TreeTab, QStringLiteral("目录"));
    PageControl1->addTab(BMarkTab, QStringLiteral("书签"));
    PageControl1->addTab(SearchTab, QStringLiteral("查找"));

    Panel6 = Panel(Splitter2, "Panel6");
    GreyTextBackground(Panel6);
    auto* note = new QHBoxLayout(Panel6);
    note->setContentsMargins(0, 0, 0, 0);
    note->setSpacing(0);
    Panel7 = Panel(Panel6, "Panel7");
    GreyTextBackground(Panel7);
    Panel7->setFixedWidth(25);
    Label3 = Named(new QLabel(Panel7), "Label3");
    Label3->move(5, 0);
    Memo1 = Named(new QPlainTextEdit(Panel6), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStatusTip(QStringLiteral("当前目录或图片的注解"));
    note->addWidget(Panel7);
    note->addWidget(Memo1);
    Splitter2->addWidget(PageControl1);
    Splitter2->addWidget(Panel6);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({530 - 120, 120});
}

void TForm1::BuildPicturePane() {
    Panel5 = Panel(nullptr, "Panel5");
    auto* pane = new QVBoxLayout(Panel5);
    pane->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = Named(new QScrollArea(Panel5), "ScrollBox1");
    ScrollBox1->setStatusTip(QStringLiteral("Vorlamo"));
    QPalette grey = ScrollBox1->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128)); // the system's grey
    ScrollBox1->setPalette(grey);
    ScrollBox1->setBackgroundRole(QPalette::Window);
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* content = Named(new QWidget, "ScrollBox1Content");
    Image1 = Named(new PictureView(content), "Image1");
    Image1->setGeometry(0, 0, 105, 105);
    Image2 = Named(new PictureView(content), "Image2");
    Image2->setGeometry(0, 0, 105, 105);
    Image2->hide();
    content->resize(105, 105);
    ScrollBox1->setWidget(content);
    pane->addWidget(ScrollBox1);
}

void TForm1::BuildStatusBar() {
    statusBar()->setObjectName(QStringLiteral("StatusBar1"));
    statusBar()->setSizeGripEnabled(false);
    statusBar()->setFixedHeight(22);
    StatusBar1Panels = Named(new QWidget, "StatusBar1Panels");
    auto* row = new QHBoxLayout(StatusBar1Panels);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const struct {
        const char* text;
        bool raised;
    } panels[] = {{"", false}, {"目录数:", true}, {"", false}, {"共有图片:", true}, {"", false}};
    for (int i = 0; i < 5; ++i) {
        auto* label = new QLabel(QString::fromUtf8(panels[i].text), StatusBar1Panels);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        label->setFrameStyle(QFrame::Panel | (panels[i].raised ? QFrame::Raised : QFrame::Sunken));
        label->setIndent(2);
        row->addWidget(label, i == 4 ? 1 : 0);
        StatusPanels.append(label);
    }
    statusBar()->addWidget(StatusBar1Panels, 1);
}

void TForm1::LayoutStatusPanels() {
    const int fixed[] = {0, 50, 60, 50, 80};
    for (int i = 1; i < 5; ++i)
        StatusPanels[i]->setMinimumWidth(fixed[i]);
    for (int i = 1; i < 4; ++i)
        StatusPanels[i]->setMaximumWidth(fixed[i]);
    StatusPanels[0]->setFixedWidth(std::max(0, statusBar()->width() - 240));
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LayoutStatusPanels();
}
