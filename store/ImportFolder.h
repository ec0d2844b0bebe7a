#pragma once

#include <QtGlobal>

class Database;

// The folder the last import went to, kept inside the catalogue so that
// pictures opened from the file manager find it again after a restart. The
// row goes with the folder's own row, whoever deletes it, so an ID given again
// to a new item never inherits it.
qint32 ReadImportFolder(Database& db); // 0 when none is kept
void KeepImportFolder(Database& db, qint32 folder);
