#include "store/PictureRows.h"

#include "store/Database.h"

#include <sqlite3.h>

qint64 LargestPictureBytes(Database& db) {
    // SQLite refuses a row longer than its length limit; names, note and the
    // other columns of a picture row stay far below 64 KiB.
    constexpr qint64 OtherColumns = 64 * 1024;
    const qint64 limit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1);
    return qMax<qint64>(0, limit - OtherColumns);
}
