#pragma once

#include <QString>
#include <QStringView>

// The search's notion of a match: the letters A to Z count as a to z, every
// other character (full-width letters, Chinese, accented letters) only as itself.
QString FoldAsciiLetters(QStringView text);
// Whether foldedKey (already folded) occurs in text folded the same way.
bool ContainsFolded(QStringView text, QStringView foldedKey);
