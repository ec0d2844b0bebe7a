#pragma once

#include <QString>

// libsodium must be set up once before its first use; throws StoreError when it cannot be.
void InitSodium();

// Overwrites the characters of text (when it holds the only copy) and empties it.
void WipeText(QString& text);
