#pragma once

#include "store/Database.h"
#include "ui/ItemRec.h"

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
struct CatalogueEntry;
class CatalogueChildren;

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

    // Viewer and status bar.
    void ShowItem(qint32 id);
    void LayoutStatusPanels();
    void ShowItemCounts();

    Database ADOConnection1;
    const QString DatabasePath;
    float ZoomFactor = 1.0f;

    // Controls, named as the program names them.
    QWidget* Panel1;
    QSplitter* Splitter1;
    QWidget* Panel5;
    QScrollArea* ScrollBox1;
    QLabel* Image1;
    QLabel* Image2;
    QSplitter* Splitter2;
    QWidget* Panel6;
    QWidget* Panel7;
    QLabel* Label3;
    QPlainTextEdit* Memo1;
    QTabWidget* PageControl1;
    QWidget* TreeTab;
    QTreeWidget* TreeView1;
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildLayout();
    void BuildLeftColumn();
    void BuildPicturePane();
    void BuildStatusBar();
    // Adds the children of parentId, and their subtrees depth first, under
    // parentNode (the top level when null), bookmarks to the bookmark list.
    void LoadChildren(qint32 parentId, QTreeWidgetItem* parentNode,
                      const CatalogueChildren& children, QList<QTreeWidgetItem*>& topLevel,
                      QList<QTreeWidgetItem*>& bookmarks);
};
