#pragma once

// The kind of an item as PData.Folder stores it; also the icon index of its
// node. A catalogue written elsewhere may hold other values: they are kept as
// read, and count as folders wherever a picture is told from a folder.
enum TItemKind : int { ikPicture = 0, ikFolder = 1, ikLockedFolder = 2 };
