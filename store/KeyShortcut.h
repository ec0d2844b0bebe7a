#pragma once

#include "store/CatalogueKey.h"

#include <functional>
#include <optional>
#include <QString>

// SQLCipher derives a passphrase's key afresh at every open (256,000 rounds).
// A test program opens copies of one file hundreds of times: it may install a
// function that gives, for the file at path and the key given, the same key
// already derived (SQLCipher's raw form), or nothing to let SQLCipher derive
// it. The program installs none, so every open of its own derives.
using KeyShortcut =
    std::function<std::optional<CatalogueKey>(const QString& path, const CatalogueKey& key)>;
void SetKeyShortcutForTests(KeyShortcut shortcut);

// What the installed shortcut gives; nothing when none is installed.
std::optional<CatalogueKey> KeyShortcutFor(const QString& path, const CatalogueKey& key);
