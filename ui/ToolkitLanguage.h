#pragma once

// The toolkit's own dialogs and menus (the file dialogs, the print dialog, an
// edit box's menu) speak Chinese like the rest of the program. The program's
// message boxes and prompts name their captions and buttons themselves, so the
// translation leaves them as they are. Returns whether the translation was found.
bool InstallToolkitTranslation();
