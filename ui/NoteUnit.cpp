#include "ui/NoteUnit.h"

#include "ui/Fonts.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("修改注释"));
    setFont(SongFont(13));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setStatusTip(QStringLiteral("增加或修改注释"));
    Memo1->setToolTip(QStringLiteral("增加或修改注释"));
    // Tab moves to the buttons, as in a single-line box.
    Memo1->setTabChangesFocus(true);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(41);
    Button1 = new QPushButton(QStringLiteral("确定"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(120, 8, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    Button2 = new QPushButton(QStringLiteral("取消"), Panel1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(208, 8, 75, 25);
    // Esc rejects a QDialog by itself.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Panel1);

    // 333 × 240 with the window frame: the memo keeps its 325 × 172.
    resize(325, 172 + 41);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    Memo1->setFocus();
}
