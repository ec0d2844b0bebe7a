#pragma once

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolBar;
class QTreeView;
class QWidget;
class PictureView;
class TCatalogueTree;
class TPageControl;

// The main window's controls, named as the program names them (each is also
// its objectName). The window builds them; a subsystem is handed the few it
// works with.
struct MainControls {
    QWidget* Panel1 = nullptr; // the left column
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel5 = nullptr; // the picture pane
    QScrollArea* ScrollBox1 = nullptr;
    PictureView* Image1 = nullptr; // natural size
    PictureView* Image2 = nullptr; // zoomed
    QSplitter* Splitter2 = nullptr;
    QWidget* Panel6 = nullptr;
    QWidget* Panel7 = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    TPageControl* PageControl1 = nullptr;
    QWidget* TreeTab = nullptr;
    TCatalogueTree* TreeView1 = nullptr;
    QWidget* BMarkTab = nullptr;
    QTreeView* TreeView2 = nullptr;
    QWidget* SearchTab = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QLabel* Label1 = nullptr;
    QWidget* Panel4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label2 = nullptr;
    QTreeView* TreeView3 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QMenu* TreePopupMenu = nullptr;
    QMenu* ImagePopupMenu = nullptr;
};
