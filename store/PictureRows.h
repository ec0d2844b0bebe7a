#pragma once

#include "store/StoreError.h"

#include <QString>
#include <QtGlobal>

class Database;

// The largest picture file, in bytes, that one PData row can hold; the row's
// other columns are kept room for.
qint64 LargestPictureBytes(Database& db);

// A picture larger than a row can hold. The text names the file when there
// is one, and the limit.
class PictureTooLarge : public StoreError {
public:
    PictureTooLarge(const QString& text, qint64 size, qint64 limit)
        : StoreError(text), size_(size), limit_(limit) {}
    // Why, for a message of the caller's own: "它有 N 字节，…最多只能有 M 字节".
    QString reason() const;

private:
    qint64 size_;
    qint64 limit_;
};

// Every writer of picture bytes asks this first, so that a picture too large
// is refused before anything is written and the old row stays. file names
// where the bytes come from, when they come from a file.
void CheckPictureSize(Database& db, qint64 size, const QString& file = QString());
