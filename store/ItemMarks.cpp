/*
 * Each function runs one UPDATE on a PData row, so a password and its kind change together.
 */
#include "store/ItemMarks.h"

#include "store/Database.h"
#include "store/Statement.h"
#include "store/StoreError.h"

#include <sqlite3.h>

void SetFolderPassword(Database& db, qint32 id, const QString& storedPassword) {
    Statement update(db, "UPDATE PData SET Pass = ?, Folder = ? WHERE ID = ?");
    update.bind(1, storedPassword).bind(2, storedPassword.isEmpty() ? 1 : 2).bind(3, id);
    update.run();
    // An UPDATE that matches no row still succeeds; only the change count shows it. Storing the
    // same password again counts 1.
    if (sqlite3_changes(db.handle()) == 0)
        throw StoreError(QStringLiteral("数据库文件“%1”中没有编号为 %2 的目录，无法设置它的密码")
                             .arg(db.path())
                             .arg(id));
}

void SetBookmark(Database& db, qint32 id, bool value) {
    Statement(db, "UPDATE PData SET BMark = ? WHERE ID = ?")
        .bind(1, qint64(value))
        .bind(2, id)
        .run();
}
