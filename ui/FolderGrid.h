#pragma once

#include <QListView>
#include <QTimer>

class CommandContext;
class FolderGridModel;
class QScrollArea;
class ThumbnailSource;
class TileDelegate;

// The picture pane while a folder is selected: a grid of its items, in the
// catalogue tree's order, shown in the pane's place of the picture. A locked
// folder not opened through the gate shows the padlock and nothing inside.
// Double-click or Enter on a tile selects its item in the catalogue tree; a
// sub-folder goes through the lock gate first.
class FolderGrid : public QListView {
    Q_OBJECT
public:
    // Takes pictures' place in its layout whenever a folder is shown.
    FolderGrid(CommandContext& context, QScrollArea* pictures);

    // Shows folder's grid in the pane.
    void ShowFolder(qint32 folder);
    // Gives the pane back to the picture.
    void HideGrid();
    bool Shown() const { return !isHidden(); }

    FolderGridModel& gridModel() const { return *model_; }
    ThumbnailSource& source() const { return *source_; }
    // Selects the item of a tile as its double-click does.
    void ChooseTile(int row);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // After a scroll, a resize or a new listing: which rows are on screen.
    void ScheduleShowing();
    void TellShownRows();

    CommandContext& context_;
    QScrollArea* pictures_;
    ThumbnailSource* source_;
    FolderGridModel* model_;
    TileDelegate* delegate_;
    QTimer showing_;
};
