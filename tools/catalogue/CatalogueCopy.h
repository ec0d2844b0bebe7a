#pragma once

#include <QString>

class Database;

// Copies the open catalogue's file byte for byte into a new file at path: the
// same pages under the same key and salt, so the copy opens with the same key
// or password. Each piece is read under a read lock of SQLite's own, during
// which no writer can commit; when a writer elsewhere committed between two
// pieces the copy starts again, and after a second restart the rest is copied
// under one lock. So the copy is the catalogue as it stood at one moment,
// also while another program writes, and writers wait at most one piece.
// Throws ToolError on Ctrl+C or when path cannot be written.
void CopyCatalogue(Database& source, const QString& path);
