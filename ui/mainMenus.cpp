// The menu bar, the tool bar and the context menus of the main window.
#include "ui/CommandIcons.h"
#include "ui/MainControls.h"
#include "ui/mainUnit.h"
#include "ui/RunCommand.h"
#include "ui/WindowStyle.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

using Handler = void (*)(TForm1&);

// One menu item: a separator when it has only a name; a submenu holds its items.
struct MenuItem {
    // A separator.
    MenuItem(const char* name) : name(name) {}
    // A command; key is its shortcut.
    MenuItem(const char* name, const char* caption, const char* hint, int icon, Handler handler,
             const char* key = nullptr)
        : name(name), caption(caption), hint(hint), icon(icon), handler(handler), key(key) {}
    // A submenu.
    MenuItem(const char* name, const char* caption, const char* hint, int icon,
             std::initializer_list<MenuItem> submenu)
        : name(name), caption(caption), hint(hint), icon(icon), submenu(submenu) {}

    const char* name;
    const char* caption = nullptr;
    const char* hint = "";
    int icon = -1;
    Handler handler = nullptr;
    const char* key = nullptr;
    std::initializer_list<MenuItem> submenu = {};
};

// One tool button, or a gap of 8 pixels when it has only a name.
struct ToolButton {
    ToolButton(const char* name) : name(name) {}
    ToolButton(const char* name, const char* caption, const char* hint, int icon, Handler handler)
        : name(name), caption(caption), hint(hint), icon(icon), handler(handler) {}

    const char* name;
    const char* caption = nullptr;
    const char* hint = "";
    int icon = -1;
    Handler handler = nullptr;
};

#define COMMAND(call) [](TForm1& f) { f.call; }

} // namespace

QAction* TForm1::Item(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

static void AddItems(TForm1& form, QMenu* menu, std::initializer_list<MenuItem> items) {
    for (const MenuItem& item : items) {
        QAction* action = nullptr;
        if (!item.caption) {
            action = menu->addSeparator();
        } else if (item.submenu.size()) {
            QMenu* sub = new QMenu(QString::fromUtf8(item.caption), menu);
            sub->setObjectName(QLatin1String(item.name) + QLatin1String("Menu"));
            AddItems(form, sub, item.submenu);
            action = sub->menuAction();
        } else {
            action = new QAction(QString::fromUtf8(item.caption), &form);
            if (item.handler)
                QObject::connect(action, &QAction::triggered, &form, [&form, h = item.handler] {
                    RunCommand(&form, [&] { h(form); });
                });
            if (item.key)
                action->setShortcut(QKeySequence(QLatin1String(item.key)));
            menu->addAction(action);
        }
        action->setObjectName(QLatin1String(item.name));
        action->setStatusTip(QString::fromUtf8(item.hint));
        if (item.icon >= 0)
            action->setIcon(CommandIcon(item.icon));
        if (item.submenu.size())
            menu->addAction(action);
    }
}

static QMenu* TopMenu(TForm1& form, const char* name, const char* caption, const char* hint) {
    QMenu* menu = form.menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name) + QLatin1String("Menu"));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setStatusTip(QString::fromUtf8(hint));
    return menu;
}

void TForm1::BuildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    AddItems(
        *this, TopMenu(*this, "F1", "文件(&F)", "文件"),
        {{"PassMenu", "密码设定(&S)...", "密码设定及修改", 26, COMMAND(PassMenuClick())},
         {"N8"},
         {"SaveAsMenu", "图片另存(&O)...", "提取图片", 24, COMMAND(SaveAsMenuClick())},
         {"N1"},
         {"AddPicMenu", "添加图片(&A)...", "添加图片到数据库中", 20, COMMAND(AddPicMenuClick())},
         {"InFolderMenu", "从目录导入(&I)...", "从整个目录中导入图片", 5,
          COMMAND(InFolderMenuClick())},
         {"N7"},
         {"ExitMenu", "退出(&X)", "退出图片管理系统", 2, COMMAND(ExitMenuClick())}});
    AddItems(
        *this, TopMenu(*this, "E2", "编辑(&E)", "编辑"),
        {{"PFolderMenu", "新建根目录(&G)", "建立根目录", 16, COMMAND(PFolderMenuClick())},
         {"SFolderMenu", "新建子目录(&Z)", "建立子目录", 16, COMMAND(SFolderMenuClick())},
         {"N4"},
         {"SetPassMenu", "目录加密(&M)...", "给当前目录设置密码", 17, COMMAND(SetPassMenuClick())},
         {"N6"},
         {"DelMenu", "删除(&D)...", "删除当前选择的目录或图片", 14, COMMAND(DelMenuClick())},
         {"RenameMenu", "重命名(&R)...", "重命名当前目录或图片", 21, COMMAND(RenameMenuClick())},
         {"N5"},
         {"NoteMenu", "更改备注(&N)...", "给当前目录或图片添加/修改注释", 15,
          COMMAND(NoteMenuClick())},
         {"ModifyPicMenu", "更改图片...", "更改当前图片", 8, COMMAND(Image1DblClick())},
         {"N12"},
         {"AddBookMarkMenu", "添加到书签", "将当前图片添加到书签", 22,
          COMMAND(AddBookMarkMenuClick())},
         {"N10"},
         {"CutMenu", "剪贴", "把当前图片剪到剪贴板", 28, COMMAND(CutMenuClick()), "Ctrl+X"},
         {"CopyMenu", "复制", "复制当前图片到剪贴板", 27, COMMAND(CopyMenuClick()), "Ctrl+C"},
         {"PasteMenu", "粘贴", "从剪贴板粘贴", 30, COMMAND(PasteMenuClick()), "Ctrl+V"}});
    AddItems(*this, TopMenu(*this, "E1", "查看(&V)", "查看"),
             {{"VFmenu", "目录(&M)", "显示目录栏", -1, COMMAND(VFmenuClick())},
              {"BMarkMenu", "书签(&B)", "显示书签栏", -1, COMMAND(BMarkMenuClick())},
              {"SearchMenu", "查找(&S)", "显示查找栏", -1, COMMAND(SearchMenuClick())},
              {"N9"},
              {"ShowNoteMenu", "注释", "显示/隐藏注释栏", -1, COMMAND(ShowNoteMenuClick())},
              {"N60"},
              {"FitWindowMenu", "适合窗口(&W)", "按窗口大小显示整幅图片", -1,
               COMMAND(FitWindowMenuClick()), "Ctrl+0"},
              {"FullScreenMenu", "全屏显示(&F)", "在整个屏幕上显示当前图片", -1,
               COMMAND(FullScreenMenuClick()), "F11"}});
    AddItems(*this, TopMenu(*this, "T1", "工具(&T)", "工具"),
             {{"ZoomOutMenu", "放大", "图片放大", 10, COMMAND(ZoomOutMenuClick())},
              {"ZoomInMenu", "缩小", "图片缩小", 12, COMMAND(ZoomInMenuClick())},
              {"OldSizeMenu", "原始大小", "图片原始大小", 13, COMMAND(OldSizeMenuClick())},
              {"N11"},
              {"N16",
               "设为墙纸",
               "把当前图片设为桌面背景",
               0,
               {{"N17", "居中", "居中", -1, COMMAND(N19Click(0))},
                {"N18", "平铺", "平铺", -1, COMMAND(N19Click(1))},
                {"N19", "拉伸", "拉伸", -1, COMMAND(N19Click(2))}}}});
    AddItems(*this, TopMenu(*this, "H1", "联系方式(&H)", "帮助"),
             {{"AboutMenu", "关于(&A)...", "关于本系统", 23, COMMAND(AboutMenuClick())}});

    // The view menu's three radio items; a user's tab change moves the mark too.
    ui_->ViewGroup = new QActionGroup(this);
    for (const char* name : {"VFmenu", "BMarkMenu", "SearchMenu"}) {
        Item(name)->setCheckable(true);
        ui_->ViewGroup->addAction(Item(name));
    }
    Item("VFmenu")->setChecked(true);
    Item("ShowNoteMenu")->setCheckable(true);
    Item("ShowNoteMenu")->setChecked(true);
    Item("FitWindowMenu")->setCheckable(true);
}

void TForm1::BuildToolBar() {
    QToolBar* ToolBar1 = ui_->ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(16, 16));
    HugToolButtons(ToolBar1);
    const ToolButton buttons[] = {
        {"ToolButton1", "添加", "添加图片", 20, COMMAND(AddPicMenuClick())},
        {"ToolButton7", "另存", "图片另存", 24, COMMAND(SaveAsMenuClick())},
        {"ToolButton4", "删除", "删除图片或目录", 14, COMMAND(DelMenuClick())},
        {"ToolButton17"},
        {"ToolButton5", "放大", "放大", 10, COMMAND(ZoomOutMenuClick())},
        {"ToolButton2", "缩小", "缩小", 12, COMMAND(ZoomInMenuClick())},
        {"ToolButton3", "等大", "实际大小", 13, COMMAND(OldSizeMenuClick())},
        {"ToolButton13"},
        {"ToolButton21", "剪贴", "把当前图片剪到剪贴板", 28, COMMAND(CutMenuClick())},
        {"ToolButton15", "复制", "复制当前图片到剪贴板", 27, COMMAND(CopyMenuClick())},
        {"ToolButton16", "粘贴", "从剪贴板粘贴", 30, COMMAND(PasteMenuClick())},
        {"ToolButton12"},
        {"ToolButton14", "新目录", "新建子目录", 16, COMMAND(SFolderMenuClick())},
        {"ToolButton11", "重命名", "重命名", 21, COMMAND(RenameMenuClick())},
        {"ToolButton8", "备注", "更改注释", 15, COMMAND(NoteMenuClick())},
        {"ToolButton10"},
    };
    for (const auto& b : buttons) {
        if (!b.caption) {
            auto* gap = new QWidget(ToolBar1);
            gap->setObjectName(QLatin1String(b.name));
            gap->setFixedWidth(8);
            ToolBar1->addWidget(gap);
            continue;
        }
        auto* button = new QToolButton(ToolBar1);
        button->setObjectName(QLatin1String(b.name));
        button->setText(QString::fromUtf8(b.caption));
        button->setIcon(CommandIcon(b.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setFixedSize(46, 36);
        button->setStatusTip(QString::fromUtf8(b.hint));
        // The add button's hint shows in the status bar only.
        if (qstrcmp(b.name, "ToolButton1") != 0)
            button->setToolTip(QString::fromUtf8(b.hint));
        connect(button, &QToolButton::clicked, this,
                [this, h = b.handler] { RunCommand(this, [&] { h(*this); }); });
        ToolBar1->addWidget(button);
    }
}

void TForm1::BuildPopupMenus() {
    QMenu* TreePopupMenu = ui_->TreePopupMenu = new QMenu(this);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    AddItems(*this, TreePopupMenu,
             {{"NewMLPopupMenu", "新建根目录...", "新建根目录", 16, COMMAND(PFolderMenuClick())},
              {"NewSpMenu", "新建子目录...", "新建子目录", 16, COMMAND(SFolderMenuClick())},
              {"MLPassPMenu", "目录加密...", "目录加密", 17, COMMAND(SetPassMenuClick())},
              {"N47"},
              {"AddPicPMenu", "添加图片...", "添加图片", 20, COMMAND(AddPicMenuClick())},
              {"ImportPMenu", "从目录导入...", "从目录导入图片", 5, COMMAND(InFolderMenuClick())},
              {"N48"},
              {"SaveASPMenu", "图片另存...", "图片另存", 24, COMMAND(SaveAsMenuClick())},
              {"N39"},
              {"BMPMenu", "添加到书签", "添加到书签", 22, COMMAND(AddBookMarkMenuClick())},
              {"DelPopupMenu", "删除...", "删除", 14, COMMAND(DelMenuClick())},
              {"ReNPMenu", "重命名...", "重命名", 21, COMMAND(RenameMenuClick())},
              {"NotePopupMenu", "更改注释...", "更改注释", 15, COMMAND(NoteMenuClick())}});

    QMenu* ImagePopupMenu = ui_->ImagePopupMenu = new QMenu(this);
    ImagePopupMenu->setObjectName(QStringLiteral("ImagePopupMenu"));
    AddItems(*this, ImagePopupMenu,
             {{"N20", "图片另存...", "图片另存", 24, COMMAND(SaveAsMenuClick())},
              {"N26", "更改图片", "更改图片", 8, COMMAND(Image1DblClick())},
              {"N21",
               "设为墙纸",
               "把当前图片设为桌面背景",
               0,
               {{"N23", "居中", "", -1, COMMAND(N19Click(0))},
                {"N24", "平铺", "", -1, COMMAND(N19Click(1))},
                {"N25", "拉伸", "", -1, COMMAND(N19Click(2))}}},
              {"N27"},
              {"N28", "打印...", "打印当前图片", 6, COMMAND(PrintMenuClick())},
              {"N29"},
              {"N30", "复制", "复制", 27, COMMAND(CopyMenuClick())},
              {"N31", "剪贴", "剪贴", 28, COMMAND(CutMenuClick())},
              {"N32", "粘贴", "粘贴", 30, COMMAND(PasteMenuClick())},
              {"N33"},
              {"N34", "放大", "放大", 10, COMMAND(ZoomOutMenuClick())},
              {"N35", "缩小", "缩小", 12, COMMAND(ZoomInMenuClick())},
              {"N36", "原始大小", "原始大小", 13, COMMAND(OldSizeMenuClick())}});
}
