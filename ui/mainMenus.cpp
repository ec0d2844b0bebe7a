// The menu bar, the tool bar and the context menus of the main window. The
// subsystems make their commands; the window places them by name.
#include "ui/CommandActions.h"
#include "ui/CommandIcons.h"
#include "ui/ExportCommands.h"
#include "ui/FolderCommands.h"
#include "ui/ImportCommands.h"
#include "ui/MainControls.h"
#include "ui/mainUnit.h"
#include "ui/NoteCommands.h"
#include "ui/RunCommand.h"
#include "ui/ViewerCommands.h"
#include "ui/WindowStyle.h"

#include <functional>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QToolButton>

namespace {

// One tool button, or a gap of 8 pixels when it has only a name.
struct ToolButton {
    // Not explicit, so that a table entry such as {"ToolButton17"} converts by itself. The caption
    // stays null, which is how BuildToolBar recognises a gap.
    ToolButton(const char* name) : name(name) {}
    ToolButton(const char* name, const char* caption, const char* hint, int icon,
               std::function<void()> handler)
        : name(name), caption(caption), hint(hint), icon(icon), handler(std::move(handler)) {}

    // The texts are kept as pointers, not copied, so they must outlive the entry; string literals
    // do.
    const char* name;
    const char* caption = nullptr;
    const char* hint = "";
    int icon = -1;
    std::function<void()> handler;
};

// A place in a menu: a command or submenu by its name, or a separator.
struct Place {
    // As an aggregate, {"SaveAsMenu"} sets the name alone and leaves separator false, while
    // Separator("N8") sets both.
    const char* name;
    bool separator = false;
};
Place Separator(const char* name) {
    return {name, true};
}

} // namespace

// Searches the window's children at every depth, so an action is found only if it descends from
// the window and already has its name; otherwise the result is null. Names must be unique, because
// just one match is returned.
QAction* TForm1::Item(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

// Appends the places in the order given. It creates separators but no commands: those must exist
// and be named before a menu is filled.
static void PlaceCommands(const TForm1& form, QMenu* menu, std::initializer_list<Place> places) {
    for (const Place& place : places) {
        if (place.separator) {
            // The name lets Item find the separator later, for instance to enable or disable it.
            menu->addSeparator()->setObjectName(QLatin1String(place.name));
            continue;
        }
        QAction* action = form.Item(place.name);
        // A misspelt name, or a command not made yet, ends the program here instead of silently
        // dropping out of the menu.
        if (!action)
            qFatal("no command %s to place", place.name);
        menu->addAction(action);
    }
}

// Menu and menu action get different names, so that a lookup cannot confuse them: "F1" names the
// action F1 and the menu F1Menu. The & in a caption marks the key that opens the menu with Alt.
static QMenu* TopMenu(TForm1& form, const char* name, const char* caption, const char* hint) {
    QMenu* menu = form.menuBar()->addMenu(QString::fromUtf8(caption));
    menu->setObjectName(QLatin1String(name) + QLatin1String("Menu"));
    menu->menuAction()->setObjectName(QLatin1String(name));
    menu->menuAction()->setStatusTip(QString::fromUtf8(hint));
    return menu;
}

// PassMenu is made first because PlaceCommands looks it up a moment later; the other commands
// listed must have been added before this method runs.
void TForm1::BuildMenus() {
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    // The program password is the window's own command.
    AddCommand(this, {"PassMenu", "密码设定(&S)...", "密码设定及修改", 26},
               [this] { PassMenuClick(); });
    // TopMenu appends to the menu bar, so the order of these calls is the order on screen.
    PlaceCommands(*this, TopMenu(*this, "F1", "文件(&F)", "文件"),
                  {{"PassMenu"},
                   Separator("N8"),
                   {"SaveAsMenu"},
                   Separator("N1"),
                   {"AddPicMenu"},
                   {"InFolderMenu"},
                   Separator("N40"),
                   {"BackupMenu"},
                   {"CheckMenu"},
                   {"ExportTreeMenu"},
                   Separator("N7"),
                   {"ExitMenu"}});
    PlaceCommands(*this, TopMenu(*this, "E2", "编辑(&E)", "编辑"),
                  {{"PFolderMenu"},
                   {"SFolderMenu"},
                   Separator("N4"),
                   {"SetPassMenu"},
                   Separator("N6"),
                   {"DelMenu"},
                   {"RenameMenu"},
                   Separator("N5"),
                   {"NoteMenu"},
                   {"ModifyPicMenu"},
                   Separator("N12"),
                   {"AddBookMarkMenu"},
                   Separator("N10"),
                   {"CutMenu"},
                   {"CopyMenu"},
                   {"PasteMenu"}});
    PlaceCommands(*this, TopMenu(*this, "E1", "查看(&V)", "查看"),
                  {{"VFmenu"},
                   {"BMarkMenu"},
                   {"SearchMenu"},
                   Separator("N9"),
                   {"ShowNoteMenu"},
                   Separator("N60"),
                   {"FitWindowMenu"},
                   {"FullScreenMenu"}});
    PlaceCommands(*this, TopMenu(*this, "T1", "工具(&T)", "工具"),
                  {{"ZoomOutMenu"}, {"ZoomInMenu"}, {"OldSizeMenu"}, Separator("N11"), {"N16"}});
    PlaceCommands(*this, TopMenu(*this, "H1", "联系方式(&H)", "帮助"), {{"AboutMenu"}});
}

// Builds the bar from one table, left to right. The handlers capture the window and read import_,
// export_ and the other members when clicked, not while the bar is built.
void TForm1::BuildToolBar() {
    QToolBar* ToolBar1 = ui_->ToolBar1 = addToolBar(QStringLiteral("ToolBar1"));
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);
    // This action would otherwise appear in the main window's own context menu and let the user
    // hide the bar.
    ToolBar1->toggleViewAction()->setVisible(false);
    ToolBar1->setIconSize(QSize(16, 16));
    HugToolButtons(ToolBar1);
    const ToolButton buttons[] = {
        {"ToolButton1", "添加", "添加图片", 20, [this] { import_->AddPicMenuClick(); }},
        {"ToolButton7", "另存", "图片另存", 24, [this] { export_->SaveAsMenuClick(); }},
        {"ToolButton4", "删除", "删除图片或目录", 14, [this] { folders_->DelMenuClick(); }},
        {"ToolButton17"},
        {"ToolButton5", "放大", "放大", 10, [this] { viewer_->ZoomOutMenuClick(); }},
        {"ToolButton2", "缩小", "缩小", 12, [this] { viewer_->ZoomInMenuClick(); }},
        {"ToolButton3", "等大", "实际大小", 13, [this] { viewer_->OldSizeMenuClick(); }},
        {"ToolButton13"},
        {"ToolButton21", "剪贴", "把当前图片剪到剪贴板", 28, [this] { export_->CutMenuClick(); }},
        {"ToolButton15", "复制", "复制当前图片到剪贴板", 27, [this] { export_->CopyMenuClick(); }},
        {"ToolButton16", "粘贴", "从剪贴板粘贴", 30, [this] { export_->PasteMenuClick(); }},
        {"ToolButton12"},
        {"ToolButton14", "新目录", "新建子目录", 16, [this] { folders_->SFolderMenuClick(); }},
        {"ToolButton11", "重命名", "重命名", 21, [this] { folders_->RenameMenuClick(); }},
        {"ToolButton8", "备注", "更改注释", 15, [this] { notes_->NoteMenuClick(); }},
        {"ToolButton10"},
    };
    for (const auto& b : buttons) {
        // A widget of fixed width is used rather than a separator, which would draw a line and
        // take its width from the style.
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
        // With the one-pixel frame from HugToolButtons above and below, 36 makes a bar 38 pixels
        // high.
        button->setFixedSize(46, 36);
        button->setStatusTip(QString::fromUtf8(b.hint));
        // The add button's hint shows in the status bar only.
        if (qstrcmp(b.name, "ToolButton1") != 0)
            button->setToolTip(QString::fromUtf8(b.hint));
        // The handler is copied into the connection, because the table is gone when this method
        // returns. Clicks go through RunCommand rather than calling the handler directly.
        connect(button, &QToolButton::clicked, this,
                [this, h = b.handler] { RunCommand(this, h); });
        ToolBar1->addWidget(button);
    }
}

// The actions placed here are other objects than those in the menu bar: DelPopupMenu stands beside
// DelMenu, for example. Disabling one therefore leaves the other as it was, and a change meant for
// both has to be made twice. As children of the window, the menus are freed with it and their
// separators can be found by Item.
void TForm1::BuildPopupMenus() {
    QMenu* TreePopupMenu = ui_->TreePopupMenu = new QMenu(this);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    PlaceCommands(*this, TreePopupMenu,
                  {{"NewMLPopupMenu"},
                   {"NewSpMenu"},
                   {"MLPassPMenu"},
                   Separator("N47"),
                   {"AddPicPMenu"},
                   {"ImportPMenu"},
                   Separator("N48"),
                   {"SaveASPMenu"},
                   Separator("N39"),
                   {"BMPMenu"},
                   {"DelPopupMenu"},
                   {"ReNPMenu"},
                   {"NotePopupMenu"}});

    // Filled like the tree's menu, so each command named below must exist by now too. The pointer
    // is kept in ui_ for code that works on the menu later.
    QMenu* ImagePopupMenu = ui_->ImagePopupMenu = new QMenu(this);
    ImagePopupMenu->setObjectName(QStringLiteral("ImagePopupMenu"));
    PlaceCommands(*this, ImagePopupMenu,
                  {{"N20"},
                   {"N26"},
                   {"N21"},
                   Separator("N27"),
                   {"N28"},
                   Separator("N29"),
                   {"N30"},
                   {"N31"},
                   {"N32"},
                   Separator("N33"),
                   {"N34"},
                   {"N35"},
                   {"N36"}});
}
