#pragma once

#include "catalogue/maintenance/CatalogueTree.h"

#include <QString>
#include <vector>

class Database;
class LockedFolders;
struct WorkControl;

// Something the export did otherwise than asked, to be listed at its end:
// event "renamed" (name is the new one), "skipped", "unwritten" or "damaged"
// (what says why).
struct ExportListed {
    const TreeItem* item;
    QString event;
    QString what;
    QString name;
};

struct ExportSummary {
    qint64 folders = 0;
    qint64 pictures = 0;
    qint64 bytes = 0;
    qint64 damaged = 0;
    qint64 unwritten = 0;
    std::vector<ExportListed> listed;
};

// Refuses dest for an export into a new directory: when something is there
// already, or its directory is missing. Throws the Failed MaintenanceError.
void CheckNewExportDirectory(const QString& dest);

// Writes top's note and everything under it (0: the whole tree) as
// directories and files into the directory dest, which is made new under a
// temporary name beside it and put in place whole, never partly. An existing
// dest is replaced only when replaceEmpty and it is an empty directory. What
// lies in a folder locks did not admit is left out and listed; a damaged
// picture or a name the file system refuses is listed and left out, the rest
// is written. Everything written is owner-only. Throws MaintenanceError (the
// output removed) when it cannot be written or work stops.
ExportSummary ExportTree(Database& db, const CatalogueTree& tree, const LockedFolders& locks,
                         qint32 top, const QString& dest, bool replaceEmpty,
                         const WorkControl& work);

// The folder a path in the tree names ("相册/2019"), else the one with that
// ID. Throws the Failed MaintenanceError when none or several match.
const TreeItem& FindFolder(const CatalogueTree& tree, QString path);
