/*
 * Moves the selection to a neighbouring picture, in the catalogue or in the list in front. Page
 * keys pressed on the watched widgets come through eventFilter into Step, while StepInFront
 * chooses by the active tab. Finding the neighbour and selecting it are left to the functions
 * given at construction.
 */
#include "ui/PictureSteps.h"

#include "ui/CommandContext.h"
#include "ui/CurrentItem.h"
#include "ui/RunCommand.h"

#include <QKeyEvent>

PictureSteps::PictureSteps(CommandContext& context, PictureNeighbour neighbour, SelectItem select,
                           ListedNeighbour listedNeighbour, SelectListed selectListed)
    : QObject(&context), context_(context), neighbour_(std::move(neighbour)),
      select_(std::move(select)), listedNeighbour_(std::move(listedNeighbour)),
      selectListed_(std::move(selectListed)) {
    setObjectName(QStringLiteral("PictureSteps"));
}

void PictureSteps::TakePageKeys(std::initializer_list<QWidget*> widgets) {
    for (QWidget* widget : widgets)
        widget->installEventFilter(this);
}

bool PictureSteps::Step(int step) {
    if (context_.current->activeTab() != Tab::Catalogue)
        return false;
    const ActedOn selected = context_.current->selected(Tab::Catalogue);
    if (!selected || selected.folder)
        return false;
    if (const std::optional<qint32> next = neighbour_(selected.id, step))
        select_(*next);
    return true;
}

bool PictureSteps::StepInFront(int step) {
    const Tab tab = context_.current->activeTab();
    if (tab == Tab::Catalogue)
        return Step(step);
    // Any tab that is neither the catalogue nor the bookmarks counts as the search results.
    const ListKind list = tab == Tab::Bookmarks ? ListKind::Bookmarks : ListKind::SearchResults;
    const ActedOn selected = context_.current->selected(tab);
    if (!selected)
        return false;
    // Lists are stepped by row, the catalogue by item id. No neighbour means no move, but the
    // result is still true.
    if (const std::optional<int> next = listedNeighbour_(list, selected.row, step))
        selectListed_(list, *next);
    return true;
}

bool PictureSteps::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is let through so that the numeric pad's page keys work too; Ctrl+Page Down,
    // for one, goes on to the widget.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    // On a folder the keys page through the tree as they always did.
    bool taken = false;
    if (key->key() == Qt::Key_PageDown || key->key() == Qt::Key_PageUp)
        RunCommand(context_.window,
                   [&] { taken = Step(key->key() == Qt::Key_PageDown ? +1 : -1); });
    // False unless Step found a selected picture; the widget then handles the key itself.
    return taken;
}
