#pragma once

#include <QString>

// Looks at a catalogue file before SQLite touches it, so that the user hears
// what is wrong with it (missing, empty, unreadable, another kind of database)
// instead of a generic failure. Returns an empty text when nothing is seen.
QString DiagnoseCatalogueFile(const QString& path);
