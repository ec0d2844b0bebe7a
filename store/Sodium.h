#pragma once

#include <QString>

// libsodium must be set up once before its first use; throws StoreError when it cannot be.
void InitSodium();

// Overwrites the characters of text (when it holds the only copy) and empties it.
void WipeText(QString& text);

// Overwrites the characters in text's buffer in place, for every holder of
// that buffer (a widget's own text, taken out of the widget); text built into
// the program is left alone.
void WipeBuffer(const QString& text);

// A copy of text in a buffer of its own, shared with nobody.
QString OwnCopy(const QString& text);
