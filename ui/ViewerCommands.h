#pragma once

#include <QObject>

class CommandContext;
class Picture;
class PictureView;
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
    void PresentPicture(const Picture& picture);
    void RenderZoom(float factor);
    // Empties the natural-size view and the note pane, as a tab without a
    // selection shows; a zoomed rendering in front stays until the next
    // picture or actual size.
    void ClearPane();

    void ZoomOutMenuClick();
    void ZoomInMenuClick();
    void OldSizeMenuClick();

    // 1.0 is natural size; other subsystems treat the viewer as zoomed when it differs.
    float ZoomFactor() const { return zoomFactor_; }
    void SetZoomFactor(float factor) { zoomFactor_ = factor; }
    // The picture on screen as other subsystems take it: the zoomed view while
    // the viewer is zoomed, else the natural-size view (even when the zoomed
    // view, back at 1.0, is the one in front).
    const PictureView& PictureOnScreen() const;

private:
    void ZoomStep(int direction);
    // Sizes the pane's scrolling content to the view in front.
    void FitScrollContent();

    CommandContext& context_;
    QScrollArea* ScrollBox1;
    PictureView* Image1;
    PictureView* Image2;
    QPlainTextEdit* Memo1;
    float zoomFactor_ = 1.0f;
};
