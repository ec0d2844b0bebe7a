#pragma once

#include <QObject>

class Database;
class QLabel;
class QStatusBar;
class QString;
class QWidget;

// The status bar's panels, by position.
enum class StatusPanel {
    Hint = 0,          // the hint of the control or menu item under the pointer
    FoldersLabel = 1,  // "目录数:"
    Folders = 2,       // the number of folders
    PicturesLabel = 3, // "共有图片:"
    Pictures = 4,      // the number of pictures
    Zoom = 5,          // how large the picture on screen is drawn
};

// The main window's status bar: its panels, their widths, the hint and the counts.
class StatusPanels : public QObject {
    Q_OBJECT
public:
    // Builds the panels into bar.
    explicit StatusPanels(QStatusBar* bar);

    QLabel* panel(StatusPanel which) const;

    // Panels 1 to 4 take 50, 60, 50 and 80 pixels, a fixed text's panel more
    // when the font needs it, and the zoom panel at least ZoomPanelWidth,
    // running to the bar's right edge; panel 0 the rest.
    void LayoutStatusPanels();
    int PanelWidth(StatusPanel which) const;
    void ShowStatusHint(const QString& hint);
    // The folder and picture counts of the catalogue.
    void ShowItemCounts(Database& store);
    // "100%", "适合窗口 (23%)"; empty while no picture is shown.
    void ShowZoom(const QString& level);

    static constexpr int ZoomPanelWidth = 110;

private:
    QStatusBar* bar_;
    QWidget* row_;
    QLabel* panels_[6];
};
