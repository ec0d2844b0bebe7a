#pragma once

#include <QString>

class Database;
struct WorkControl;

// Copies the open catalogue's file byte for byte into a new file at path: the
// same pages under the same key and salt, so the copy opens with the same key
// or password. Each piece is read under a read lock of SQLite's own, during
// which no writer can commit; when a writer elsewhere committed between two
// pieces the copy starts again, and after a second restart the rest is copied
// under one lock. So the copy is the catalogue as it stood at one moment,
// also while another program (or the window, on another connection) writes,
// and writers wait at most one piece. The file is read through source's own
// handle. Throws MaintenanceError when path cannot be written or work stops,
// StoreError when the catalogue cannot be read.
void CopyCatalogue(Database& source, const QString& path, const WorkControl& work);
