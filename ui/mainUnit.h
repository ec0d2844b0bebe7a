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
class QModelIndex;
class SearchCommands;
class StatusPanels;
class ViewerCommands;
class WallpaperCommands;
class WindowCommands;
struct ListedItem;
struct MainControls;

// The main window: the catalogue tree, bookmark list and search page on the
// left above the note pane, the picture pane on the right. Every command is
// one of its handlers, named after its control and event; each hands the work
// to the subsystem that owns it (README.md, "Where things go").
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

    // Catalogue tree.
    void ReloadTrees();
    void TreeView1Change(qint32 id);

    // Folder editing.
    void PFolderMenuClick();
    void SFolderMenuClick();
    void RenameMenuClick();
    void DelMenuClick();
    void TreeView1DragOver(const QPoint& pos);
    void TreeView1DragDrop(const QPoint& pos);

    // Folder locks.
    void SetPassMenuClick();
    bool CheckFolderAccess(qint32 folder);
    bool TreeView1Expanding(qint32 folder);

    // Picture viewer.
    void ShowItem(qint32 id);
    void ZoomOutMenuClick();
    void ZoomInMenuClick();
    void OldSizeMenuClick();
    void FitWindowMenuClick();
    void FullScreenMenuClick();

    // Picture import.
    void AddPicMenuClick();
    void InFolderMenuClick();
    void WMDropFiles(const QList<QByteArray>& paths);
    // Files given on the command line or handed over by a later start: taken
    // as a drop of them, once the window runs (ImportCommands::OpenFiles).
    void OpenFiles(const QList<QByteArray>& paths);

    // Picture export and clipboard.
    void SaveAsMenuClick();
    void Image1DblClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();

    // Wallpaper and printing.
    void N19Click(int tag);
    void PrintMenuClick();

    // Notes.
    void NoteMenuClick();
    void ShowNoteMenuClick();
    void Splitter2Moved();

    // Bookmarks.
    void AppendBookmark(const ListedItem& entry);
    void ShowListedItem(const ListedItem& entry);
    // entry: a row of the bookmark list or of the search results.
    void LocateInCatalogue(const QModelIndex& entry);
    void AddBookMarkMenuClick();
    void DelPMenuClick();
    void AllDelPMenuClick();
    void ToTreeTabPMenuClick();
    void TreeView2DblClick();
    void TreeView2Change(int row);
    void TreeView2MouseDown(const QPoint& pos);
    bool TreeView2KeyDown(int key);

    // Search.
    void Button1Click();
    void TreeView3Change(int row);
    void TreeView3DblClick();
    void TreeView3MouseDown(const QPoint& pos);
    void SearchToTreeTabPMenuClick();
    void SearchToBMpmenuClick();

    // The window itself.
    void LayoutStatusPanels();
    void ShowItemCounts();
    void ShowStatusHint(const QString& hint);
    void ActivateCatalogueTab();
    void PageControl1Change(int tab);
    void PageControl1MouseDown();
    void VFmenuClick();
    void BMarkMenuClick();
    void SearchMenuClick();
    void Splitter1Moved();
    bool TreeView1KeyDown(int key);
    void TreeView1MouseDown(Qt::MouseButton button, const QPoint& pos);
    void TreePopupMenuPopup();
    void ImagePopupMenuPopup();
    void ExitMenuClick();
    void AboutMenuClick();

    // Every menu item by its name (PassMenu, N19, NewSpMenu ...).
    QAction* Item(const char* name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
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
