#pragma once

#include <QIcon>

// The program's own icon: a framed landscape picture in front of a yellow
// folder, drawn at 16, 24, 32, 48, 64 and 128 pixels. Drawn on the first
// call, which must come from the GUI thread.
QIcon WindowIcon();

class QPainter;

// Draws the icon in a 32 x 32 space; the caller scales the painter. The
// installed icons are drawn with it too, so menu and window show one design.
void DrawWindowIcon(QPainter& painter);
