#pragma once

class Database;

// Makes both tables and their indexes in a new, empty file.
void CreateSchema(Database& db);
// The thumbnails' table and the triggers that keep it in step with PData, in
// a catalogue made before thumbnails were kept; a file that cannot be written
// is left as it is.
void AddThumbnailTable(Database& db);
bool HasThumbnailTable(Database& db);
// Fails with a StoreError naming the file when a table or column is missing.
void VerifySchema(Database& db);
// Adds the indexes that loading folder by folder relies on to a file made
// before them. Best effort: a file that cannot be written is read without them.
void AddLoadingIndexes(Database& db);
