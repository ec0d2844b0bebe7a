#pragma once

#include <QObject>

class CommandContext;
class QTreeWidgetItem;

// The bookmark list: adding a picture to it, deleting an entry, showing the listed item.
// Its commands' menu items and buttons are in place; their work is not built
// yet, so choosing one does nothing.
class BookmarkCommands : public QObject {
    Q_OBJECT
public:
    explicit BookmarkCommands(CommandContext& context);

    void AddBookMarkMenuClick();
    void DelPMenuClick();
    // Shows the item of a bookmark entry or search result, after the password
    // of the nearest locked folder above it.
    void ShowListedItem(QTreeWidgetItem* node);

private:
    [[maybe_unused]] CommandContext& context_;
};
