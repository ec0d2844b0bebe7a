#pragma once

#include <QString>

class Database;

// The program password is Pass of the first PassW row; no row means none.
QString ReadProgramPassword(Database& db);
// Writes the first row's Pass (already in stored form), adding the row if needed.
void StoreProgramPassword(Database& db, const QString& stored);
