#pragma once

#include <QtGlobal>

class Database;

// The largest picture file, in bytes, that one PData row can hold; the row's
// other columns are kept room for.
qint64 LargestPictureBytes(Database& db);
