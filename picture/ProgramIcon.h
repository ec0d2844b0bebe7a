#pragma once

class QPainter;

// The program's own icon, a framed landscape picture in front of a yellow
// folder, drawn in a 32 x 32 space; the caller scales the painter. The window
// icon and the installed icons are drawn with it, so menu and window show one
// design.
void DrawWindowIcon(QPainter& painter);
