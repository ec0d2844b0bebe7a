#pragma once

#include <QString>

class CatalogueKey;
class Database;
struct WorkControl;

// Refuses to replace the catalogue (held under the program's lock) when a
// journal left by a crash lies beside it, which rolled back into the backup
// would damage it, or when kept, the old file's second name, is taken.
// Throws the Failed MaintenanceError.
void CheckRestoreTarget(const QString& catalogue, const QString& kept);

// Puts the backup at backup (opened with key) in the catalogue's place in one
// step, after checking the copy that goes there. When replacing, the old file
// keeps the second name kept first, so that at no moment is there no
// catalogue under the catalogue's name, and the restored file gets its
// owner, group and mode; a new one stays owner-only. The caller holds the
// program's lock on the catalogue. Throws MaintenanceError, nothing changed.
void RestoreCatalogue(const QString& backup, const QString& catalogue, const QString& kept,
                      bool replacing, const CatalogueKey& key, const WorkControl& work);

// Gives the pages of deleted rows back to the disk (VACUUM, through the
// rollback journal). Throws MaintenanceError with the catalogue unchanged.
void CompactCatalogue(Database& db, const WorkControl& work);
