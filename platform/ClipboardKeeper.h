#pragma once

// Whether the system keeps the clipboard's contents once this program, their
// owner, has ended. On X11 only a clipboard manager does (Qt hands the
// clipboard to the one that holds the CLIPBOARD_MANAGER selection); Windows
// and macOS keep it themselves; anywhere else nothing is known to keep it.
bool ClipboardKeptAfterExit();
