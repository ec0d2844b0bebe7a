#pragma once

#include "store/ItemKind.h"

#include <QString>

// The two lists of items beside the catalogue tree.
enum class ListKind { Bookmarks = 0, SearchResults = 1 };

// An entry of a list: the item it names and the text it was listed with,
// which it keeps when the item is renamed. Once the item is deleted the entry
// stays but reaches no item, also when a later item receives the same ID.
struct ListedItem {
    qint32 id = 0;
    QString text;
    TItemKind kind = ikPicture;
    bool alive = true;
};
