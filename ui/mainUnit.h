#pragma once

#include "catalogue/CatalogueSession.h"

#include <memory>
#include <QMainWindow>

class BookmarkCommands;
class Catalogue;
class CommandContext;
class CurrentItem;
class ExportCommands;
class FolderCommands;
class FullScreen;
class ImportCommands;
class LockCommands;
class NoteCommands;
class PictureSteps;
class QAction;
class SearchCommands;
class StatusPanels;
class ViewerCommands;
class WallpaperCommands;
class WindowCommands;
struct MainControls;

// The main window: the catalogue tree, bookmark list and search page on the
// left above the note pane, the picture pane on the right. Its commands belong
// to the subsystems (README.md, "Where things go"): the window places their
// actions in its menus and connects its controls' events to them.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // databasePath: the show.mdb to open; by default the one beside the program.
    explicit TForm1(const QString& databasePath = DefaultDatabasePath(),
                    SessionOptions options = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    static QString DefaultDatabasePath();

    // Start-up. Returns false when the sign-in was refused: the program then
    // ends without showing the window.
    bool FormCreate();
    // Whether the window has its catalogue (and so this process holds it).
    bool HoldsCatalogue() const { return session_->isOpen(); }
    // Whether the program may end now; asks when ending would lose a picture.
    bool FormCloseQuery();
    void FormDestroy();
    void OpenDatabase();
    bool SignIn();

    // Program password.
    void PassMenuClick();

    // Files given on the command line or handed over by a later start: taken
    // as a drop of them, once the window runs (ImportCommands::OpenFiles).
    void OpenFiles(const QList<QByteArray>& paths);

    // Every menu item by its name (PassMenu, N19, NewSpMenu ...).
    QAction* Item(const char* name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Shows the hint of a control of this window, or of the nearest enclosing
    // control that has one; nothing for a widget of another window.
    void ShowControlHint(QWidget* widget);

private:
    void BuildLayout();
    void BuildLeftColumn();
    void BuildPicturePane();
    void BuildMenus();
    void BuildToolBar();
    void BuildPopupMenus();
    void BuildSubsystems();
    void ConnectHandlers();

    // The open catalogue: its file, connections, long work, thumbnails and
    // items. The window's last child, so that it goes after every part of
    // the window that uses it.
    CatalogueSession* session_;
    std::unique_ptr<MainControls> ui_;

    // Owned by the window as its children.
    CommandContext* context_ = nullptr;
    StatusPanels* status_ = nullptr;
    Catalogue* catalogue_ = nullptr;
    CurrentItem* current_ = nullptr;
    ViewerCommands* viewer_ = nullptr;
    PictureSteps* steps_ = nullptr;
    FullScreen* fullScreen_ = nullptr;
    WindowCommands* windowCommands_ = nullptr;
    FolderCommands* folders_ = nullptr;
    ImportCommands* import_ = nullptr;
    LockCommands* locks_ = nullptr;
    BookmarkCommands* bookmarks_ = nullptr;
    SearchCommands* search_ = nullptr;
    NoteCommands* notes_ = nullptr;
    ExportCommands* export_ = nullptr;
    WallpaperCommands* wallpaper_ = nullptr;
};
