/*
 * Keeps one process-wide function, empty at first, that KeyShortcutFor consults.
 */
#include "store/KeyShortcut.h"

#include <utility>

namespace {

KeyShortcut& Installed() {
    static KeyShortcut shortcut;
    return shortcut;
}

} // namespace

void SetKeyShortcutForTests(KeyShortcut shortcut) {
    Installed() = std::move(shortcut);
}

std::optional<CatalogueKey> KeyShortcutFor(const QString& path, const CatalogueKey& key) {
    const KeyShortcut& shortcut = Installed();
    // Calling an empty std::function would throw std::bad_function_call.
    if (!shortcut)
        return std::nullopt;
    return shortcut(path, key);
}
