/*
 * Switches the main window to a picture alone on black and back again. Begin notes the window's
 * layout in members that Leave reads, so the two come in pairs, with on_ telling which is due. In
 * between, an application-wide event filter takes the window's keys, double clicks and context
 * menus, and turns the known keys into picture steps or the way out. Reasons for pictures that
 * cannot be shown go from the viewer's signal to a label over the pane, while a timer hides the
 * pointer.
 */
#include "ui/FullScreen.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/CatalogueView.h"
#include "catalogue/FolderPictures.h"
#include "ui/Catalogue.h"
#include "ui/CatalogueTreeView.h"
#include "ui/CommandActions.h"
#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/MainControls.h"
#include "ui/PictureSteps.h"
#include "ui/PictureView.h"
#include "ui/RunCommand.h"
#include "ui/StatusPanels.h"
#include "ui/ViewerCommands.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

FullScreen::FullScreen(CommandContext& context, QMainWindow* window, const MainControls& controls,
                       PictureSteps& steps)
    : QObject(&context), context_(context), window_(window), ui_(controls), steps_(steps) {
    setObjectName(QStringLiteral("FullScreen"));
    AddCommand(window, {"FullScreenMenu", "全屏显示(&F)", "在整个屏幕上显示当前图片", -1, "F11"},
               [this] { FullScreenMenuClick(); });
    pointerIdle_.setSingleShot(true);
    pointerIdle_.setInterval(PointerIdleMs);
    connect(&pointerIdle_, &QTimer::timeout, this,
            [this] { ui_.Panel5->setCursor(Qt::BlankCursor); });
    // Over the pane, in the picture's place; the pane's black shows through.
    message_ = new QLabel(ui_.Panel5);
    message_->setObjectName(QStringLiteral("FullScreenMessage"));
    message_->setAlignment(Qt::AlignCenter);
    message_->setWordWrap(true);
    message_->setMargin(20);
    // Lets mouse events through to the pane and picture beneath the label.
    message_->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette white = message_->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    message_->setPalette(white);
    QFont large = message_->font();
    // pixelSize() is -1 for a font set in points, hence the fixed 20; a 16 pixel font becomes 24.
    large.setPixelSize(large.pixelSize() > 0 ? large.pixelSize() * 3 / 2 : 20);
    message_->setFont(large);
    message_->hide();
    connect(context.viewer, &ViewerCommands::failureChanged, this, &FullScreen::ShowMessage);
}

// Stays connected outside full screen too, so on_ decides whether the reason is seen; an empty
// reason hides the label.
void FullScreen::ShowMessage(const QString& reason) {
    message_->setText(reason);
    message_->setGeometry(ui_.Panel5->rect());
    message_->setVisible(on_ && !reason.isEmpty());
    message_->raise();
}

void FullScreen::FullScreenMenuClick() {
    if (on_)
        Leave();
    else
        Enter();
}

void FullScreen::Enter() {
    const ActedOn folder = context_.current->selected(Tab::Catalogue);
    if (context_.current->activeTab() == Tab::Catalogue && folder.folder) {
        EnterOnFolder(folder.id);
        return;
    }
    const ActedOn current = context_.current->of(ItemRole::PictureOnScreen);
    // The current item alone is not enough: the viewer must be showing that very picture, or full
    // screen would open on another one or on none.
    if (!current || context_.viewer->ShownPictureItem() != current.id)
        return;
    Begin();
}

void FullScreen::EnterOnFolder(qint32 folder) {
    Catalogue& catalogue = *context_.catalogue;
    CatalogueItems& items = catalogue.items();
    // A locked folder's pictures show once it is open; nothing asks here.
    std::vector<qint32> pictures;
    if ((!items.isLocked(folder) || catalogue.shown().isOpen(folder)) &&
        OpenToView(catalogue.shown(), folder))
        pictures = items.picturesOf(folder);
    if (pictures.empty()) {
        if (context_.status)
            context_.status->ShowStatusHint(QStringLiteral("此目录中没有可全屏显示的图片"));
        return;
    }
    // Full screen first, so that a first picture that cannot be shown says
    // so on the black screen.
    Begin();
    context_.catalogue->SelectCatalogueNode(pictures.front());
    // The selection may not have gone through; full screen is then left at once rather than kept
    // without the folder's picture.
    if (catalogue.shown().current() != pictures.front())
        Leave();
}

// Everything Leave puts back is read before the first change below; read later, the bars would
// count as hidden and the palette as black.
void FullScreen::Begin() {
    on_ = true;
    windowState_ = window_->windowState();
    columnSizes_ = ui_.Splitter1->sizes();
    focus_ = window_->focusWidget();
    panePalette_ = ui_.ScrollBox1->palette();
    paneFrame_ = ui_.ScrollBox1->frameShape();
    fitted_ = context_.viewer->FitToWindow();
    // isHidden() tells whether the bar itself was hidden, whereas isVisible() would also be false
    // merely because the window is not showing.
    menuBarShown_ = !window_->menuBar()->isHidden();
    toolBarShown_ = !ui_.ToolBar1->isHidden();
    statusBarShown_ = !window_->statusBar()->isHidden();

    window_->menuBar()->hide();
    ui_.ToolBar1->hide();
    window_->statusBar()->hide();
    ui_.Panel1->hide();
    QPalette black = panePalette_;
    black.setColor(QPalette::Window, Qt::black);
    ui_.ScrollBox1->setPalette(black);
    ui_.ScrollBox1->setFrameShape(QFrame::NoFrame);
    ui_.ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui_.ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, a widget gets mouse moves only while a button is down, and the pointer
    // would not come back on a plain move.
    for (QWidget* w : {ui_.ScrollBox1->viewport(), ui_.ScrollBox1->widget(),
                       static_cast<QWidget*>(ui_.Image1), static_cast<QWidget*>(ui_.Image2)})
        w->setMouseTracking(true);
    context_.viewer->SetFitToWindow(true);
    context_.viewer->SetFailuresOnScreen(true);
    // A maximized window keeps that flag beside full screen; the minimized one is dropped, as the
    // window would otherwise stay out of sight.
    window_->setWindowState((windowState_ & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    ui_.ScrollBox1->setFocus();
    // Keys and the mouse of the whole window, before any control or shortcut has them.
    qApp->installEventFilter(this);
    pointerIdle_.start();
}

void FullScreen::Leave() {
    // Without a Begin before it there is nothing valid to restore, so a call while off does
    // nothing.
    if (!on_)
        return;
    // Cleared first, so that a reason arriving during the steps below cannot bring the message up
    // again.
    on_ = false;
    qApp->removeEventFilter(this);
    context_.viewer->SetFailuresOnScreen(false);
    message_->hide();
    pointerIdle_.stop();
    ShowPointer();
    for (QWidget* w : {ui_.ScrollBox1->viewport(), ui_.ScrollBox1->widget(),
                       static_cast<QWidget*>(ui_.Image1), static_cast<QWidget*>(ui_.Image2)})
        w->setMouseTracking(false);
    window_->setWindowState(windowState_);
    ui_.ScrollBox1->setPalette(panePalette_);
    ui_.ScrollBox1->setFrameShape(QFrame::Shape(paneFrame_));
    ui_.ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ui_.ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    window_->menuBar()->setVisible(menuBarShown_);
    ui_.ToolBar1->setVisible(toolBarShown_);
    window_->statusBar()->setVisible(statusBarShown_);
    // Shown before the sizes are set, since a splitter gives a hidden widget no width.
    ui_.Panel1->show();
    ui_.Splitter1->setSizes(columnSizes_);
    context_.viewer->SetFitToWindow(fitted_);
    // The list was hidden while the selection moved.
    const Tab tab = context_.current->activeTab();
    QTreeView* list = tab == Tab::Catalogue   ? ui_.TreeView1
                      : tab == Tab::Bookmarks ? ui_.TreeView2
                                              : ui_.TreeView3;
    if (const QModelIndex current = list->currentIndex(); current.isValid())
        list->scrollTo(current);
    // The pointer is null if the widget was destroyed in the meantime; focus then stays where it
    // is.
    if (focus_)
        focus_->setFocus();
}

// The filter sees events of every object in the application, so the type is checked before the
// cast. A dialog is a window of its own and keeps its keys and clicks.
bool FullScreen::InWindow(QObject* object) const {
    return object->isWidgetType() && static_cast<QWidget*>(object)->window() == window_;
}

bool FullScreen::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Every key comes as a key press: the menus' shortcuts rest meanwhile.
        if (!InWindow(watched))
            return false;
        // Accepting the override makes Qt send the key as an ordinary key press instead of firing
        // a shortcut, so F11 reaches Key() and not the menu command.
        event->accept();
        return true;
    case QEvent::KeyPress:
        if (!InWindow(watched))
            return false;
        RunCommand(window_, [&] { Key(static_cast<QKeyEvent*>(event)->key()); });
        return true;
    case QEvent::Resize:
        // The pane takes its new size only as the layout follows the window, possibly after the
        // message was placed, so the label is fitted on each resize.
        if (watched == ui_.Panel5)
            message_->setGeometry(ui_.Panel5->rect());
        return false;
    // Each move shows the pointer and starts the idle time afresh; the event itself goes on to its
    // widget.
    case QEvent::MouseMove:
        if (InWindow(watched)) {
            ShowPointer();
            pointerIdle_.start();
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (!InWindow(watched))
            return false;
        Leave();
        return true;
    case QEvent::ContextMenu:
        // Only the keys above work here: no zoom from the picture's menu
        // changes how the next pictures open.
        return InWindow(watched);
    default:
        return false;
    }
}

void FullScreen::Key(int key) {
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_F11:
        Leave();
        break;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
    case Qt::Key_Backspace:
        steps_.StepInFront(-1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
        steps_.StepInFront(+1);
        break;
    default:
        break;
    }
}

// Drops the blank cursor set by the timer, so the pane takes its parent's again.
void FullScreen::ShowPointer() {
    ui_.Panel5->unsetCursor();
}
