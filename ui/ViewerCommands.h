#pragma once

#include <optional>
#include <QObject>
#include <QString>

class CommandContext;
class Picture;
class PictureView;
class QAction;
class QPlainTextEdit;
class QScrollArea;

// The picture viewer: showing an item (its note and, for a picture, the
// picture at natural size) and the zoom commands.
class ViewerCommands : public QObject {
    Q_OBJECT
public:
    ViewerCommands(CommandContext& context, QScrollArea* pane, PictureView* natural,
                   PictureView* zoomed, QPlainTextEdit* note);

    void ShowItem(qint32 id);
    // Shows the picture at natural size as the picture of item owner.
    void PresentPicture(const Picture& picture, qint32 owner);
    void RenderZoom(float factor);
    // Empties the natural-size view and the note pane, as a tab without a
    // selection shows; a zoomed rendering in front stays until the next
    // picture or actual size.
    void ClearPane();
    // Hides the zoomed view and sets the factor back to 1.0, as showing an
    // item does before anything else.
    void HideZoomedView();

    // The item whose picture the natural-size view holds; none when it holds
    // none. A picture that failed to show leaves the previous item's there.
    std::optional<qint32> ShownPictureItem() const { return shownItem_; }
    // The note pane's text as stored: the pane itself shows every line end
    // as a line break and cannot give the stored characters back.
    const QString& ShownNote() const { return shownNote_; }
    void ShowNote(const QString& note);

    // Fit to the window: every picture drawn whole, as large as the pane
    // allows and never above natural size, centred, until it is turned off.
    void SetFitToWindow(bool on);
    bool FitToWindow() const { return fitMode_; }

    void ZoomOutMenuClick();
    void ZoomInMenuClick();
    void OldSizeMenuClick();
    // Fit to the window as its menu item's mark says.
    void FitWindowMenuClick();
    // The natural-size view in front, the zoomed one emptied, as actual size
    // shows it, without changing the mode the next picture opens in.
    void ShowNaturalSize();

    // While on (in full screen), a picture that cannot be shown is not
    // reported in a box: the pane is emptied and the reason is told through
    // failureChanged, to be drawn where the picture would be.
    void SetFailuresOnScreen(bool on);
    // Why the item last shown has no picture on screen; empty while none failed.
    const QString& ShownFailure() const { return failure_; }

    // 1.0 is natural size; other subsystems treat the viewer as zoomed when it differs.
    float ZoomFactor() const { return zoomFactor_; }
    void SetZoomFactor(float factor) { zoomFactor_ = factor; }
    // The picture on screen as other subsystems take it: the zoomed view while
    // the viewer is zoomed, else the natural-size view (even when the zoomed
    // view, back at 1.0, is the one in front).
    const PictureView& PictureOnScreen() const;

signals:
    void failureChanged(const QString& reason);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void ZoomStep(int direction);
    void SetFitMode(bool on);
    // A picture that cannot be drawn: in a box, or on screen in its place.
    void DrawFailed(const QString& reason);
    void ShowFailure(const QString& reason);
    void SetFailure(const QString& reason);
    // Whether the natural-size view now shows its picture fitted to the pane.
    bool ShowsFitted() const;
    // The fitted view's size and place in the pane, and the content's size.
    void LayoutFitted();
    void EndFitted();
    // The window moved to a screen of another pixel ratio: the picture on
    // screen is drawn for it.
    void FollowPixelRatio();
    // Gives the pane back to the picture from a folder's grid.
    void HideGrid();
    // The status bar's zoom panel after every change of what the pane shows.
    void ShowZoomLevel();
    // Sizes the pane's scrolling content to the view in front.
    void FitScrollContent();

    CommandContext& context_;
    QScrollArea* ScrollBox1;
    PictureView* Image1;
    PictureView* Image2;
    QPlainTextEdit* Memo1;
    QAction* fitItem_;
    float zoomFactor_ = 1.0f;
    bool fitMode_ = false;
    // The main window, kept here: its events still come while the context,
    // this object's parent, is being taken down.
    QWidget* window_ = nullptr;
    bool watchingScreen_ = false;
    bool failuresOnScreen_ = false;
    QString failure_;
    std::optional<qint32> shownItem_;
    QString shownNote_;
};
