#pragma once

#include <QString>

class QLineEdit;
class QWidget;
class QPushButton;
class QDialog;
class QLabel;

// Longest password the dialogs accept, in GBK bytes.
inline constexpr int PasswordBytes = 20;

// A password box: characters shown as "*", at most PasswordBytes GBK bytes.
QLineEdit* MakePasswordBox(QWidget* parent, const char* name, int x, int y);
// The dialogs' shared frame: fixed size, centred, the program's font, no maximise.
void SetUpPasswordDialog(QDialog& dialog, const char* name, int width, int height);
// The two-keys picture "Image1", 48 x 48, at the given place.
QLabel* AddKeysPicture(QDialog& dialog, int x, int y);
// "确定" (default, OK) and "取消" (Cancel) at the given places.
void AddDialogButtons(QDialog& dialog, QPushButton*& ok, QPushButton*& cancel, int okX, int cancelX,
                      int y);

// A password box's text taken out of the box: the box is emptied (its undo
// record of the typing dropped too) and its own buffer overwritten, and this
// copy is overwritten when it goes. Every password box is read through it.
class TakenPassword {
public:
    explicit TakenPassword(QLineEdit* box);
    ~TakenPassword();
    TakenPassword(const TakenPassword&) = delete;
    TakenPassword& operator=(const TakenPassword&) = delete;

    const QString& text() const { return text_; }

private:
    QString text_;
};
