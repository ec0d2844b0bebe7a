#pragma once

#include "catalogue/FolderPictures.h"

#include <QObject>

class CommandContext;
class QWidget;

// The next and previous picture: of the same folder with Page Down and Page Up
// (the focus on the catalogue tree or the picture pane) and the full screen's
// keys; of the bookmark list or the search results with the full screen's
// keys while that list is in front. The selection moves, and showing it
// follows as for a click.
class PictureSteps : public QObject {
    Q_OBJECT
public:
    PictureSteps(CommandContext& context, PictureNeighbour neighbour, SelectItem select,
                 ListedNeighbour listedNeighbour, SelectListed selectListed);

    // Takes Page Up and Page Down of these widgets (the tree, the pane).
    void TakePageKeys(std::initializer_list<QWidget*> widgets);
    // Moves the catalogue's selection step pictures on (back for a negative
    // step). True when a picture was selected in the catalogue tab in front,
    // so the key is taken, even at either end where nothing happens.
    bool Step(int step);
    // As Step in the catalogue tab; in a list in front, its selection moves
    // step pictures on. True when a picture was selected there.
    bool StepInFront(int step);

private:
    bool eventFilter(QObject* watched, QEvent* event) override;

    CommandContext& context_;
    PictureNeighbour neighbour_;
    SelectItem select_;
    ListedNeighbour listedNeighbour_;
    SelectListed selectListed_;
};
