#pragma once

#include <QFont>

// "宋体" (SimSun) is the program's font; where it is missing, an installed CJK
// font stands in, so the Chinese texts render alike on every machine.
void InstallFontSubstitutes();
QFont SongFont(int pixelSize);
