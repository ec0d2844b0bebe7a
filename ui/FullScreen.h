#pragma once

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>

class CommandContext;
class PictureSteps;
class QLabel;
class QMainWindow;
struct MainControls;

// Full screen: the picture on screen alone on black, fitted, the window
// filling the screen; on a folder, its first picture. The arrow keys, Page
// Up/Page Down and Space/Backspace go through the pictures of the folder, or
// of the bookmark list or search results when that list is in front; Esc or
// F11 leaves, back to the window as it was, its selection on the picture
// shown last. A picture that cannot be shown has its reason drawn on the
// black in its place, and the keys go on working. The pointer hides while the
// mouse is still.
class FullScreen : public QObject {
    Q_OBJECT
public:
    FullScreen(CommandContext& context, QMainWindow* window, const MainControls& controls,
               PictureSteps& steps);

    // How long the mouse must be still before the pointer hides.
    static constexpr int PointerIdleMs = 2000;

    // Enters when a picture of the current item is on screen, or with the
    // first picture of the catalogue's current folder; leaves when on.
    void FullScreenMenuClick();
    bool IsOn() const { return on_; }
    void Leave();

    // What is drawn in place of a picture that cannot be shown; hidden when none.
    const QLabel* Message() const { return message_; }

private:
    void Enter();
    // The folder's first picture, in full screen; a status message when it has none to show.
    void EnterOnFolder(qint32 folder);
    void Begin();
    void ShowMessage(const QString& reason);
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The keys of full screen; every other key does nothing there.
    void Key(int key);
    bool InWindow(QObject* object) const;
    void ShowPointer();

    CommandContext& context_;
    QMainWindow* window_;
    const MainControls& ui_;
    PictureSteps& steps_;
    bool on_ = false;
    QTimer pointerIdle_;
    QLabel* message_;

    // The window as it was, to be put back.
    Qt::WindowStates windowState_;
    QList<int> columnSizes_;
    QPointer<QWidget> focus_;
    QPalette panePalette_;
    int paneFrame_ = 0;
    bool fitted_ = false;
    bool menuBarShown_ = true;
    bool toolBarShown_ = true;
    bool statusBarShown_ = true;
};
