/*
 * Derives the picture limit from the connection's own SQLite length limit and turns a larger size
 * into PictureTooLarge, which carries both numbers so that reason() can word them again.
 */
#include "store/PictureRows.h"

#include "store/Database.h"

#include <sqlite3.h>

qint64 LargestPictureBytes(Database& db) {
    // SQLite refuses a row longer than its length limit; names, note and the
    // other columns of a picture row stay far below 64 KiB.
    constexpr qint64 OtherColumns = 64 * 1024;
    // -1 only reads the limit. With SQLite's default of 1,000,000,000 bytes, 999,934,464 are left
    // for the picture.
    const qint64 limit = sqlite3_limit(db.handle(), SQLITE_LIMIT_LENGTH, -1);
    // A length limit under 64 KiB gives 0, never a negative size.
    return qMax<qint64>(0, limit - OtherColumns);
}

QString PictureTooLarge::reason() const {
    return QStringLiteral("它有 %1 字节，图片库的一张图片最多只能有 %2 字节")
        .arg(size_)
        .arg(limit_);
}

void CheckPictureSize(Database& db, qint64 size, const QString& file) {
    const qint64 limit = LargestPictureBytes(db);
    // A picture of exactly the limit still passes.
    if (size <= limit)
        return;
    if (file.isEmpty())
        throw PictureTooLarge(QStringLiteral("图片有 %1 字节，图片库的一张图片最多只能有 %2 "
                                             "字节，图片没有保存")
                                  .arg(size)
                                  .arg(limit),
                              size, limit);
    throw PictureTooLarge(QStringLiteral("文件“%1”有 %2 字节，图片库的一张图片最多只能有 %3 "
                                         "字节，图片没有保存")
                              .arg(file)
                              .arg(size)
                              .arg(limit),
                          size, limit);
}
