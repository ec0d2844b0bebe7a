#pragma once

#include <QString>

class CatalogueKey;
class Database;

// Copies the open catalogue page by page into a new file at path keyed with
// the same key, with SQLite's online backup: the copy is the catalogue as it
// stood at one moment, also while another program writes to it. Writers are
// let in between pieces; when their writes keep restarting the copy, the rest
// is copied under one read lock. Every page read passes the cipher's check.
// Throws StoreError (a damaged page, a full disk) or ToolError (Ctrl+C).
void CopyCatalogue(Database& source, const CatalogueKey& key, const QString& path);
