/*
 * Builds the shared parts of the password dialogs and takes typed passwords out of their boxes.
 * The widgets made here are children of the parent or dialog passed in, which deletes them, and
 * the two buttons end the dialog through accept or reject. TakenPassword holds the password only
 * for its own lifetime.
 */
#include "ui/PasswordBox.h"

#include "store/Sodium.h"
#include "ui/Centre.h"
#include "ui/Fonts.h"
#include "ui/GbkLimitValidator.h"
#include "ui/KindIcons.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

QLineEdit* MakePasswordBox(QWidget* parent, const char* name, int x, int y) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(x, y, 121, 21);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of "*", used in place of the style's own mask character.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setValidator(new GbkLimitValidator(PasswordBytes, edit));
    return edit;
}

void SetUpPasswordDialog(QDialog& dialog, const char* name, int width, int height) {
    dialog.setObjectName(QLatin1String(name));
    // CustomizeWindowHint drops the default title bar hints, so each wanted one is listed; the
    // maximise button is left out.
    dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint);
    dialog.setFont(SongFont(13));
    dialog.setFixedSize(width, height);
    CentreOnScreen(dialog);
}

QLabel* AddKeysPicture(QDialog& dialog, int x, int y) {
    auto* picture = new QLabel(&dialog);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setGeometry(x, y, 48, 48);
    picture->setPixmap(KeysPicture());
    return picture;
}

void AddDialogButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel, int okX, int cancelX,
                      int y) {
    ok = new QPushButton(QStringLiteral("确定"), &dialog);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setGeometry(okX, y, 75, 25);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    cancel = new QPushButton(QStringLiteral("取消"), &dialog);
    cancel->setObjectName(QStringLiteral("Button2"));
    cancel->setGeometry(cancelX, y, 75, 25);
    // Esc rejects a QDialog by itself: the cancel button needs no shortcut.
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

TakenPassword::TakenPassword(QLineEdit* box) {
    const QString shown = box->text();
    // A plain assignment would share its buffer with shown, and the wipe that follows would
    // destroy the password just taken.
    text_ = OwnCopy(shown);
    WipeBuffer(shown);
    // setText, unlike clear, also forgets the keystrokes kept for undo.
    box->setText(QString());
}

TakenPassword::~TakenPassword() {
    WipeText(text_);
}
