#pragma once

#include "store/Database.h"
#include "ui/CatalogueTreeView.h"
#include "ui/ItemRec.h"

#include <QMainWindow>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class TPageControl;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class PictureView;
class Picture;
struct CatalogueEntry;
class CatalogueChildren;
class DirectoryTrail;

// The main window: the catalogue tree, bookmark list and search page on the
// left above the note pane, the picture pane on the right. Every command is
// one of its handlers, named after its control and event.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // databasePath: the show.mdb to open; by default the one beside the program.
    explicit TForm1(const QString& databasePath = DefaultDatabasePath(), QWidget* parent = nullptr);
    ~TForm1() override;

    static QString DefaultDatabasePath();

    // Start-up. Returns false when the sign-in was refused: the program then
    // ends without showing the window.
    bool FormCreate();
    void FormDestroy();

    // Store and sign-in.
    void OpenDatabase();
    bool SignIn();
    void PassMenuClick();

    // Catalogue tree.
    void ReloadTrees();
    void SortTree();
    void TreeView1Change(QTreeWidgetItem* node);
    // Makes a new item's record (ID from NextItemId, name cut to 50 GBK bytes)
    // and appends its node, with the given text, as the last child of parent
    // (the last top-level node when parent is null).
    TItemNode* AppendItemNode(QTreeWidgetItem* parent, const QString& name, const QString& text,
                              int kind);

    // Selects a node of the catalogue tree as a command does: the tree opens
    // its parents to show it, and the selection shows its item.
    void SelectCatalogueNode(QTreeWidgetItem* node);

    // Folder editing.
    void AddFolderRow(qint32 parentId, const TItemNode* node);
    void DeleteChildRows(QTreeWidgetItem* node);
    void TreeView1DragOver(const QPoint& pos);
    void TreeView1DragDrop(const QPoint& pos);
    void DelPMenuClick();

    // Picture import.
    void AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName);
    void WMDropFiles(const QStringList& paths);

    // Viewer and status bar.
    void ShowItem(qint32 id);
    void LayoutStatusPanels();
    void ShowItemCounts();
    void ShowStatusHint(const QString& hint);
    void ShowTabSelection(int tab);
    void ActivateCatalogueTab();
    // Brings the catalogue tab to the front for a command, without showing its
    // selection anew (the picture pane keeps what it shows).
    void MakeCatalogueTabActive();
    // The node a command works on: the catalogue tree's selected node.
    TItemNode* SelectedCatalogueNode() const;

    // Commands of the window itself.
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

    // Picture viewer.
    void PresentPicture(const Picture& picture);
    void RenderZoom(float factor);
    void ZoomOutMenuClick();
    void ZoomInMenuClick();
    void OldSizeMenuClick();

    // Commands of the catalogue, pictures and side panels.
    void SaveAsMenuClick();
    void AddPicMenuClick();
    void InFolderMenuClick();
    void PFolderMenuClick();
    void SFolderMenuClick();
    void SetPassMenuClick();
    void DelMenuClick();
    void RenameMenuClick();
    void NoteMenuClick();
    void Image1DblClick();
    void AddBookMarkMenuClick();
    void CutMenuClick();
    void CopyMenuClick();
    void PasteMenuClick();
    void ShowNoteMenuClick();
    void N19Click(int tag);
    void PrintMenuClick();
    void ShowListedItem(QTreeWidgetItem* node);

    // The left column's widths: open, and collapsed to a strip.
    static constexpr int OpenColumnWidth = 185;
    static constexpr int CollapsedColumnWidth = 20;
    int LeftColumnWidth() const;
    void SetLeftColumnWidth(int width);

    bool TabJustChanged = false;

    Database ADOConnection1;
    const QString DatabasePath;
    float ZoomFactor = 1.0f;

    // Controls, named as the program names them.
    QWidget* Panel1;
    QSplitter* Splitter1;
    QWidget* Panel5;
    QScrollArea* ScrollBox1;
    PictureView* Image1; // natural size
    PictureView* Image2; // zoomed
    QSplitter* Splitter2;
    QWidget* Panel6;
    QWidget* Panel7;
    QLabel* Label3;
    QPlainTextEdit* Memo1;
    TPageControl* PageControl1;
    QWidget* TreeTab;
    TCatalogueTree* TreeView1;
    QWidget* BMarkTab;
    QTreeWidget* TreeView2;
    QWidget* SearchTab;
    QWidget* Panel2;
    QWidget* Panel3;
    QLabel* Label1;
    QWidget* Panel4;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QLabel* Label2;
    QTreeWidget* TreeView3;
    QWidget* StatusBar1Panels;
    QList<QLabel*> StatusPanels;
    QToolBar* ToolBar1;
    QMenu* TreePopupMenu;
    QMenu* ImagePopupMenu;
    QActionGroup* ViewGroup;
    // Every menu item by its name (PassMenu, N19, NewSpMenu ...).
    QAction* Item(const char* name) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildLeftColumn();
    void BuildPicturePane();
    void BuildStatusBar();
    void BuildMenus();
    void BuildToolBar();
    void BuildPopupMenus();
    void ConnectHandlers();
    // Makes a tab active as a command does: no tab-change handling runs.
    void SetActiveTab(int tab);
    void ViewMenuCommand(int tab);
    // Whether the zoom commands act: a picture (or a listed item) is selected
    // in the tab in front.
    bool ZoomAllowed() const;
    void ZoomStep(int direction);
    // Sizes the pane's scrolling content to the view in front.
    void FitScrollContent();
    bool settingTab_ = false;
    // Adds the children of parentId, and their subtrees depth first, under
    // parentNode (the top level when null), bookmarks to the bookmark list.
    void LoadChildren(qint32 parentId, QTreeWidgetItem* parentNode,
                      const CatalogueChildren& children, QList<QTreeWidgetItem*>& topLevel,
                      QList<QTreeWidgetItem*>& bookmarks);
    // Imports the picture files of the directory at path, then its
    // subdirectories, below target: a folder for each directory that holds an
    // accepted file of its own. trail holds the directories the walk is inside.
    void ImportDirectory(TItemNode* target, const QString& path, DirectoryTrail& trail);
    // AddPictureRow with a Note other than the name the file is read by.
    void AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName,
                       const QString& note);
};
