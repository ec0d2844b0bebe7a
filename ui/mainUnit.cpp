/*
 * Builds the main window and passes its events on to the subsystems that act on them. The
 * constructor lays out the controls, creates the subsystems around one shared CommandContext and
 * connects signals late, since the handlers and the application-wide event filter use both. Events
 * arrive by signal, by the tree's callbacks or through the overridden event methods, and the
 * command behind them usually runs inside RunCommand. Files dropped or handed over are taken only
 * while acceptDrops is on, which FormCreate sets once sign-in has succeeded. The destructor closes
 * the session while the subsystems still exist.
 */
#include "ui/mainUnit.h"

#include "catalogue/LongWork.h"
#include "ui/BookmarkCommands.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/Centre.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/ExportCommands.h"
#include "ui/FolderCommands.h"
#include "ui/FolderGrid.h"
#include "ui/Fonts.h"
#include "ui/FullScreen.h"
#include "ui/ImportCommands.h"
#include "ui/LockCommands.h"
#include "ui/MainControls.h"
#include "ui/MaintenanceCommands.h"
#include "ui/NoteCommands.h"
#include "ui/PageControl.h"
#include "ui/PictureSteps.h"
#include "ui/PictureView.h"
#include "ui/RunCommand.h"
#include "ui/SearchCommands.h"
#include "ui/StatusPanels.h"
#include "ui/ViewerCommands.h"
#include "ui/WallpaperCommands.h"
#include "ui/WindowCommands.h"
#include "ui/WindowIcon.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDir>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>

// Looks in the executable's folder, not the working directory: a program in /opt/app gives
// /opt/app/show.mdb. As the constructor's default argument it is evaluated at each call that names
// no path, and applicationDirPath needs the application object to exist by then. Whether the file
// exists is not checked here.
QString TForm1::DefaultDatabasePath() {
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("show.mdb"));
}

// The order of the Build calls matters: BuildSubsystems hands the controls made by BuildLayout to
// the subsystems, and ConnectHandlers dereferences those subsystems. The session starts without a
// parent so that it can be added as the last child at the end.
TForm1::TForm1(const QString& databasePath, SessionOptions options, QWidget* parent)
    : QMainWindow(parent), session_(new CatalogueSession(databasePath, std::move(options))),
      ui_(std::make_unique<MainControls>()) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Vorlamo"));
    setWindowIcon(WindowIcon());
    setFont(SongFont(13));
    BuildLayout();
    BuildSubsystems();
    BuildMenus();
    BuildToolBar();
    BuildPopupMenus();
    ConnectHandlers();
    PlaceOnScreen(*this, QSize(761, 530));
    ui_->TreeView1->setFocus();
    // Children go in the order they came: the session after the rest.
    session_->setParent(this);
}

// This body runs before ui_ is released and before QObject deletes the children, so closing the
// session here stops its work while the parts that work may report to are still there.
TForm1::~TForm1() {
    FormDestroy();
}

// Each subsystem receives the same context, which is filled in as they are made, so a constructor
// can use only the fields set above it. Some also need one another: locks_ comes before
// bookmarks_, bookmarks_ before search_, folders_ and windowCommands_, and steps_ before
// fullScreen_.
void TForm1::BuildSubsystems() {
    context_ = new CommandContext(this);
    context_->session = session_;
    context_->store = &session_->store();
    context_->work = &session_->work();
    context_->status = status_ = new StatusPanels(statusBar());
    context_->viewer = viewer_ =
        new ViewerCommands(*context_, ui_->ScrollBox1, ui_->Image1, ui_->Image2, ui_->Memo1);
    context_->catalogue = catalogue_ =
        new Catalogue(*context_, ui_->TreeView1, ui_->TreeView2, ui_->TreeView3);
    context_->current = current_ = new CurrentItem(*context_, ui_->PageControl1);
    locks_ = new LockCommands(*context_);
    bookmarks_ = new BookmarkCommands(*context_, *locks_);
    search_ = new SearchCommands(*context_, *bookmarks_, ui_->SearchTab, ui_->Edit1, ui_->Button1,
                                 ui_->TreeView3);
    notes_ = new NoteCommands(*context_, ui_->Splitter2, ui_->Panel6, ui_->Memo1);
    export_ = new ExportCommands(*context_, ui_->Image1);
    wallpaper_ = new WallpaperCommands(*context_);
    folders_ = new FolderCommands(*context_, *bookmarks_);
    import_ = new ImportCommands(*context_);
    windowCommands_ = new WindowCommands(*context_, *ui_, *folders_, *bookmarks_);
    // Stepping has two routes, each a neighbour lookup paired with a callback: a picture in the
    // tree is reached by its id, a listed one by its list and row.
    steps_ = new PictureSteps(
        *context_, TreePictureNeighbour(catalogue_->items()),
        [this](qint32 id) { catalogue_->SelectCatalogueNode(id); },
        ListedPictureNeighbour(catalogue_->shown()),
        [this](ListKind list, int row) { bookmarks_->StepToListed(list, row); });
    steps_->TakePageKeys({ui_->TreeView1, ui_->ScrollBox1});
    fullScreen_ = new FullScreen(*context_, this, *ui_, *steps_);
    context_->grid = new FolderGrid(*context_, ui_->ScrollBox1);
    new MaintenanceCommands(*context_);
}

void TForm1::ConnectHandlers() {
    TCatalogueTree* tree = ui_->TreeView1;
    // currentChanged also fires when code switches the tab. settingTab() tells the two apart, so
    // the full tab-change handling is left to changes that code did not make.
    connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (!current_->settingTab())
            RunCommand(this, [&] { windowCommands_->PageControl1Change(tab); });
    });
    connect(ui_->PageControl1, &TPageControl::pressed, this,
            [this] { RunCommand(this, [&] { windowCommands_->PageControl1MouseDown(); }); });
    connect(ui_->Splitter1, &QSplitter::splitterMoved, this,
            [this] { RunCommand(this, [&] { windowCommands_->Splitter1Moved(); }); });
    connect(ui_->Splitter2, &QSplitter::splitterMoved, this,
            [this] { RunCommand(this, [&] { notes_->Splitter2Moved(); }); });
    connect(notes_, &NoteCommands::noteDoubleClicked, this,
            [this] { RunCommand(this, [&] { notes_->NoteMenuClick(); }); });
    export_->TakeClipboardKeys(
        {ui_->Edit1, ui_->Memo1, ui_->TreeView1, ui_->TreeView2, ui_->TreeView3});
    tree->onDragOver = [this](const QPoint& pos) {
        RunCommand(this, [&] { folders_->TreeView1DragOver(pos); });
    };
    tree->onDrop = [this](const QPoint& pos) {
        RunCommand(this, [&] { folders_->TreeView1DragDrop(pos); });
    };
    // Key presses are delivered to the tree itself but mouse presses to its viewport, so
    // eventFilter has to watch for both objects.
    tree->installEventFilter(this);
    tree->viewport()->installEventFilter(this);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as this tree, Qt gives the position in viewport coordinates, hence
    // the viewport's mapToGlobal. The items are enabled or disabled first, so that the menu opens
    // in the right state.
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        windowCommands_->TreePopupMenuPopup();
        ui_->TreePopupMenu->popup(tree->viewport()->mapToGlobal(pos));
    });
    PictureView* image = ui_->Image1;
    image->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(image, &QWidget::customContextMenuRequested, this, [this, image](const QPoint& pos) {
        windowCommands_->ImagePopupMenuPopup();
        ui_->ImagePopupMenu->popup(image->mapToGlobal(pos));
    });
    connect(image, &PictureView::doubleClicked, this,
            [this] { RunCommand(this, [&] { export_->Image1DblClick(); }); });
    // Hints of the control under the pointer, for the status bar.
    qApp->installEventFilter(this);
}

// --- Events of the window ---

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    status_->LayoutStatusPanels();
}

bool TForm1::event(QEvent* event) {
    switch (event->type()) {
    case QEvent::StatusTip:
        // Hints of highlighted menu items and of controls go to status panel 0.
        status_->ShowStatusHint(static_cast<QStatusTipEvent*>(event)->tip());
        // Stopping here keeps QMainWindow from showing the tip as a temporary message across the
        // status bar.
        return true;
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // Entering and moving over the window take the same files.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        // QDragEnterEvent derives from QDragMoveEvent, so the one cast serves both cases. The
        // event counts as handled even when the files are refused: ignore() is what tells the drag
        // source so.
        if (import_->TakesFiles(drag)) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        return true;
    }
    default:
        return QMainWindow::event(event);
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Starts as true so that a query that throws, and so never assigns it, does not keep the
    // window open.
    bool end = true;
    RunCommand(this, [&] { end = FormCloseQuery(); });
    if (end)
        QMainWindow::closeEvent(event);
    else
        event->ignore();
}

// Installed on the application too, so this sees events for objects of every kind, including other
// windows and non-widgets. Returning true keeps an event from its target; keep the early tests
// cheap and specific.
bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    QTreeView* tree = ui_->TreeView1;
    if (watched == tree && event->type() == QEvent::KeyPress) {
        bool handled = false;
        RunCommand(this, [&] {
            handled = windowCommands_->TreeView1KeyDown(static_cast<QKeyEvent*>(event)->key());
        });
        // Only a key the command took is withheld; arrows and other keys still reach the tree's
        // own navigation.
        return handled;
    }
    // Tested ahead of the tree's own mouse handling: a press in the collapsed strip is used up by
    // PageControl1MouseDown and never selects a node.
    if (event->type() == QEvent::MouseButtonPress && windowCommands_->InCollapsedStrip(watched)) {
        RunCommand(this, [&] { windowCommands_->PageControl1MouseDown(); });
        return true;
    }
    if (watched == tree->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        RunCommand(this, [&] {
            windowCommands_->TreeView1MouseDown(mouse->button(), mouse->position().toPoint());
        });
        // The press goes on to the tree, which still does its normal selecting and dragging.
        return false;
    }
    if (event->type() == QEvent::Enter && watched->isWidgetType())
        ShowControlHint(static_cast<QWidget*>(watched));
    if (event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched)) {
        // A closing menu clears the hint, and the control under the pointer
        // gets no new Enter: show its hint once the menu is gone.
        QTimer::singleShot(0, this, [this] {
            // widgetAt gives null when the pointer is over none of the program's widgets, and the
            // panel is then left alone. With the window as the timer's context, the call is
            // dropped if the window goes first.
            if (QWidget* under = QApplication::widgetAt(QCursor::pos()))
                ShowControlHint(under);
        });
    }
    return QMainWindow::eventFilter(watched, event);
}

void TForm1::ShowControlHint(QWidget* widget) {
    if (!widget || widget->window() != this)
        return;
    for (; widget; widget = widget->parentWidget()) {
        // The climb ends at the window at the latest. If nothing on the way has a tip, the
        // window's own is shown, and an empty one clears the panel.
        if (!widget->statusTip().isEmpty() || widget == this) {
            status_->ShowStatusHint(widget->statusTip());
            return;
        }
    }
}

void TForm1::dropEvent(QDropEvent* event) {
    if (!import_->TakesFiles(event)) {
        event->ignore();
        return;
    }
    // The event does not outlive this handler, so it is answered here and its paths are copied
    // into the queued call below.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The import runs as the window's next message: a drop is over by then, so
    // the file manager is not kept waiting for it.
    QMetaObject::invokeMethod(
        this,
        [this, paths = ImportCommands::DraggedFiles(event)] {
            // Asked again because the window may have stopped taking drops, as FormDestroy makes
            // it do, between the drop and this call.
            if (acceptDrops())
                RunCommand(this, [&] { import_->WMDropFiles(paths); });
        },
        Qt::QueuedConnection);
}

// Paths that arrive before sign-in has finished, or when the database could not be opened, are
// discarded without a message.
void TForm1::OpenFiles(const QList<QByteArray>& paths) {
    if (acceptDrops())
        import_->OpenFiles(paths);
}
