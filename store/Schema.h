#pragma once

class Database;

// Makes both tables and their indexes in a new, empty file.
void CreateSchema(Database& db);
// Fails with a StoreError naming the file when a table or column is missing.
void VerifySchema(Database& db);
// Adds the indexes that loading folder by folder relies on to a file made
// before them. Best effort: a file that cannot be written is read without them.
void AddLoadingIndexes(Database& db);
