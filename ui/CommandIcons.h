#pragma once

#include <QIcon>

// The icon of the main window's image list 2 at `index`, as the menus and tool
// buttons show it: 16 x 16, with a 32 x 32 rendering for high-DPI screens.
// Indexes no command uses, and anything outside 0..30, give a null icon.
// The icons are drawn on the first call, which must come from the GUI thread.
QIcon CommandIcon(int index);
