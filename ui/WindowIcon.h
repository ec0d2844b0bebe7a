#pragma once

#include <QIcon>

// The program's own icon (picture/ProgramIcon.h) drawn at 16, 24, 32, 48, 64
// and 128 pixels. Drawn on the first call, which must come from the GUI thread.
QIcon WindowIcon();
