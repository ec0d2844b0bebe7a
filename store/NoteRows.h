#pragma once

#include <QString>
#include <QtGlobal>

class Database;

// Writes the whole text as the item's note. False, with nothing written, when
// no row has the ID.
bool WriteItemNote(Database& db, qint32 id, const QString& note);

// The item's note; empty when it has none or no row has the ID.
QString ReadItemNote(Database& db, qint32 id);
