#pragma once

#include <QtCore/qnamespace.h>

// What the catalogue's item models give besides the text. The views choose
// icons from KindRole, so the models need no picture of their own.
enum CatalogueRole : int {
    KindRole = Qt::UserRole + 1, // the TItemKind the icon shows
    IdRole,                      // the item's ID; 0 for a listed item since deleted
};
