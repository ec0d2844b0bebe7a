#pragma once

#include "catalogue/maintenance/CatalogueTree.h"

#include <QByteArray>
#include <QString>
#include <vector>

// The name an item's file or directory gets on export.
struct ExportName {
    QByteArray bytes;
    bool changed = false;
};

// The longest name a file system here takes, in bytes.
inline constexpr int LongestFileName = 255;

// Names for the children of one folder, in the order given. A child keeps its
// own name (a picture's with its extension) when the file system can hold it
// and no child with a lower ID has it. Any other gets a stable, reversible
// change: "%", "/" and NUL written as %25, %2F and %00, "~ID" appended before
// the extension, and a name too long cut at a character so that it and its
// note's ".txt" fit in 255 bytes; an extension too long is cut too.
std::vector<ExportName> ExportNames(const std::vector<const TreeItem*>& children);

// The name one picture's file is offered under (Save as), without its
// extension: the same escapes as on export, so that a picture saved alone and
// one exported with its folder have the same name, cut at a character so
// that it and ext fit in 255 bytes.
QString SingleFileName(const QString& name, const QString& ext);

// The name of a folder's own note inside its directory; no child takes it.
inline constexpr char FolderNoteName[] = ".note.txt";
