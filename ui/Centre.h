#pragma once

class QWidget;

// Places a window in the middle of the primary screen's available area, by
// its current size; left where it is when there is no screen.
void CentreOnScreen(QWidget& window);
