#pragma once

#include <QObject>

class CommandContext;

// The picture on screen as the desktop wallpaper, and printing it.
class WallpaperCommands : public QObject {
    Q_OBJECT
public:
    explicit WallpaperCommands(CommandContext& context);

    // Writes the picture on screen beside the program and makes it the
    // wallpaper; tag: 0 centred, 1 tiled, 2 stretched. Acts under the zoom
    // commands' guard.
    void N19Click(int tag);
    // Prints the picture on screen while a picture, a bookmark or a search
    // result is selected, whichever tab is in front.
    void PrintMenuClick();

private:
    CommandContext& context_;
};
