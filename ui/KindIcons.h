#pragma once

#include "store/ItemKind.h"

#include <QIcon>
#include <QPixmap>

// The three 16 x 16 icons of the item kinds: a picture sheet, a yellow
// folder, and the folder with a padlock in front.
QIcon KindIcon(TItemKind kind);
// The two keys on a ring of the password dialogs, 48 x 48, transparent.
QPixmap KeysPicture();
