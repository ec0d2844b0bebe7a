#pragma once

#include "support/Nodes.h"
#include "ui/CatalogueTreeView.h"
#include "ui/mainUnit.h"
#include "ui/PageControl.h"
#include "ui/PictureView.h"
#include "ui/StatusPanels.h"

#include <memory>
#include <QStringList>

class Catalogue;
class CommandContext;
class CurrentItem;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QScrollArea;
class QSplitter;
class QTreeView;
class ViewerCommands;
class WindowCommands;

// The main window over a catalogue, driven as a person drives it: commands run
// through their menu items (so a failure reaches the error box), controls are
// found by their names.
class MainWindow {
public:
    // Makes the window over the show.mdb at path; it is not started yet.
    explicit MainWindow(const QString& path, SessionOptions options = {});
    ~MainWindow();

    // Start-up as the program runs it (the sign-in included); whether it admitted the user.
    bool create();
    // create(), then shows the window and waits until it is on screen.
    bool start();

    TForm1& form() const { return *form_; }

    // Runs the command of the menu item or action with this name, as a click
    // does, after checking that it exists and is enabled.
    void trigger(const char* action);
    // Waits until long work the window started on its worker (an import, a
    // large delete, re-keying) has ended and its end has been handled.
    void waitForWork() const;
    QAction* Item(const char* name) const;

    // The controls, by name.
    template <class Widget> Widget* control(const char* name) const {
        return form_->findChild<Widget*>(QLatin1String(name));
    }
    TCatalogueTree* TreeView1() const;
    QTreeView* TreeView2() const;
    QTreeView* TreeView3() const;
    QPlainTextEdit* Memo1() const;
    PictureView* Image1() const;
    PictureView* Image2() const;
    QScrollArea* ScrollBox1() const;
    TPageControl* PageControl1() const;
    QLineEdit* Edit1() const;
    QWidget* Panel4() const;
    QSplitter* Splitter1() const;
    QLabel* Label3() const;
    QMenu* TreePopupMenu() const;
    QMenu* ImagePopupMenu() const;
    QLabel* statusPanel(StatusPanel which) const;

    // The subsystems, for what no control shows (the zoom factor, the column's state).
    CommandContext& context() const;
    Catalogue& catalogue() const;
    CurrentItem& current() const;
    ViewerCommands& viewer() const;
    WindowCommands& windowCommands() const;
    // Any subsystem of commands, to run a handler as its control's event runs it.
    template <class Commands> Commands& commands() const {
        auto* found = form_->findChild<Commands*>();
        if (!found)
            qFatal("the main window has no %s", Commands::staticMetaObject.className());
        return *found;
    }

    // The catalogue node with this text, anywhere in the tree; null when none.
    Node node(const QString& text) const;
    // Selects a catalogue node as a person does: the folders above it open
    // (a locked one asks for its password), then a click (null clears the selection).
    void select(const Node& node) const;
    // The catalogue tree's current node when it is also selected; null otherwise.
    Node selected() const;

private:
    std::unique_ptr<TForm1> form_;
};

// The rows of PData.
int RowCount(Database& db);

// The same for any main window.
void WaitForWork(QWidget& window);
