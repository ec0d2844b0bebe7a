#pragma once

#include <QObject>

class Catalogue;
class CatalogueSession;
class CurrentItem;
class Database;
class FolderGrid;
class LongWork;
class QWidget;
class StatusPanels;
class ViewerCommands;

// What the main window's command subsystems share: the session and its store, the catalogue
// tree, the current item, the picture on screen and the status bar's counts.
// Dialogs open through Prompts with `window` as their parent. The window fills
// it in before any command can run; tests and benchmarks find it by its type.
class CommandContext : public QObject {
    Q_OBJECT
public:
    explicit CommandContext(QWidget* mainWindow);

    QWidget* window;
    // The open catalogue, which owns the store, the work and the items below.
    CatalogueSession* session = nullptr;
    // The session's connection of the window.
    Database* store = nullptr;
    Catalogue* catalogue = nullptr;
    CurrentItem* current = nullptr;
    ViewerCommands* viewer = nullptr;
    StatusPanels* status = nullptr;
    // The session's long work (imports) on a worker thread with its own connection.
    LongWork* work = nullptr;
    // The picture pane's grid of a folder's items.
    FolderGrid* grid = nullptr;

    // The counts in the status bar, after a command added or removed items.
    void ShowItemCounts();
};
