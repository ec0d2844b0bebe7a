#pragma once

#include <QObject>

class CommandContext;

// The picture on screen as the desktop wallpaper, and printing it.
// Its commands' menu items and buttons are in place; their work is not built
// yet, so choosing one does nothing.
class WallpaperCommands : public QObject {
    Q_OBJECT
public:
    explicit WallpaperCommands(CommandContext& context);

    // tag: 0 centred, 1 tiled, 2 stretched.
    void N19Click(int tag);
    void PrintMenuClick();

private:
    [[maybe_unused]] CommandContext& context_;
};
