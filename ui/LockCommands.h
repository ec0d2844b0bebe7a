#pragma once

#include <QObject>

class CommandContext;

// Folder locks: a folder's password, and asking for it before a locked folder's items are shown.
// Its commands' menu items and buttons are in place; their work is not built
// yet, so choosing one does nothing.
class LockCommands : public QObject {
    Q_OBJECT
public:
    explicit LockCommands(CommandContext& context);

    void SetPassMenuClick();

private:
    [[maybe_unused]] CommandContext& context_;
};
