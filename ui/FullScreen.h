#pragma once

#include <QList>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QTimer>

class CommandContext;
class PictureSteps;
class QMainWindow;
struct MainControls;

// Full screen: the picture on screen alone on black, fitted, the window
// filling the screen. The arrow keys, Page Up/Page Down and Space/Backspace
// go through the pictures of the folder; Esc or F11 leaves, back to the
// window as it was, its tree's selection on the picture shown last. The
// pointer hides while the mouse is still.
class FullScreen : public QObject {
    Q_OBJECT
public:
    FullScreen(CommandContext& context, QMainWindow* window, const MainControls& controls,
               PictureSteps& steps);

    // How long the mouse must be still before the pointer hides.
    static constexpr int PointerIdleMs = 2000;

    // Enters when a picture of the current item is on screen; leaves when on.
    void FullScreenMenuClick();
    bool IsOn() const { return on_; }
    void Leave();

private:
    void Enter();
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
