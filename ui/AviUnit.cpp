/*
 * Shows an import's progress dialog and records the wish to cancel. The button and Esc both end in
 * one flag, which the running command has to read; nothing here stops the work or closes the
 * window.
 */
#include "ui/AviUnit.h"

#include "ui/Centre.h"
#include "ui/CopyAnimation.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

TAviForm* AviForm = nullptr;

TAviForm::TAviForm(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("AviForm"));
    setWindowTitle(QStringLiteral("正在导入,请等待..."));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(288, 131);

    Animate1 = new TCopyAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(8, 8, 304, 60);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->setGeometry(8, 76, 272, 16);

    Button1 = new QPushButton(QStringLiteral("取消"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(184, 96, 75, 25);
    // Keeps Enter from pressing Cancel and stopping an import by accident.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &TAviForm::Button1Click);

    CentreOnScreen(*this);
}

// Clears the global pointer only if it still names this dialog, so that another one registered
// since is left alone.
TAviForm::~TAviForm() {
    if (AviForm == this)
        AviForm = nullptr;
}

void TAviForm::Button1Click() {
    Cancelled = true;
}

// Goes through the button, so Esc does nothing while Cancel is disabled. QDialog::reject is not
// called, as it would hide the dialog.
void TAviForm::reject() {
    if (Button1->isEnabled())
        Button1->click();
}

void TAviForm::closeEvent(QCloseEvent* event) {
    event->ignore();
}
