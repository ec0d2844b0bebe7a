#pragma once

#include <QString>

// Lengths of names and passwords count bytes of the text in GBK, the code page
// the catalogue's limits were made for: a Chinese character is two bytes, a
// Latin letter one, a character that GBK lacks one (it would become "?").
qsizetype GbkByteLength(const QString& text);
// The longest leading part of text that takes at most maxBytes; never cuts a
// character (or a surrogate pair) in half.
QString CutToGbkBytes(const QString& text, qsizetype maxBytes);
