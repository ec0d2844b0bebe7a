#pragma once

class QSize;
class QWidget;

// Places a window in the middle of the primary screen's available area, by
// its current size; left where it is when there is no screen.
void CentreOnScreen(QWidget& window);

// Gives a window that is not shown yet the size wanted, or as much of it as
// the primary screen's available area holds with the window's frame, and
// places it in the middle of that area, never with its title bar off it.
void PlaceOnScreen(QWidget& window, QSize wanted);
