#pragma once

#include <QString>

class CatalogueKey;
class Database;
struct WorkControl;

// Refuses a destination a backup must not write: an existing one unless
// replace, a directory, the catalogue itself, or one in a missing directory.
// Throws the Failed MaintenanceError.
void CheckBackupTarget(const QString& catalogue, const QString& dest, bool replace);

struct BackupDone {
    qint64 bytes = 0;
    qint64 folders = 0;
    qint64 pictures = 0;
};

// A checked, consistent copy of the catalogue open on source (see
// CopyCatalogue) at dest, opened with key and checked before it is put in
// place whole; an existing dest is replaced only when replace, and keeps its
// owner and group. The copy is never open to more people than the catalogue.
// Nothing is left behind when it fails or work stops (MaintenanceError).
BackupDone BackupCatalogue(Database& source, const CatalogueKey& key, const QString& dest,
                           bool replace, const WorkControl& work);
