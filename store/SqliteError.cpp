#include "store/SqliteError.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why the file at path or a journal beside it cannot be opened: the first of
// a missing file, a directory, a file that cannot be read or written, a
// directory that takes no new file. 0 when none of them holds.
int OpenProblem(const QString& path) {
    const QByteArray file = QFile::encodeName(path);
    const QByteArray directory = QFile::encodeName(QFileInfo(path).absolutePath());
    struct stat info {};
    if (::stat(file.constData(), &info) != 0)
        return errno;
    if (S_ISDIR(info.st_mode))
        return EISDIR;
    if (::access(file.constData(), R_OK | W_OK) != 0)
        return errno;
    if (::access(directory.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

} // namespace

QString SqliteErrorText(sqlite3* db, int code, const QString& path) {
    const QString sqlite = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    // The system's error behind an open or a read or write, where SQLite kept it.
    int error = db ? sqlite3_system_errno(db) : 0;
    if ((code & 0xff) == SQLITE_CANTOPEN && !path.isEmpty())
        if (const int problem = OpenProblem(path); problem != 0)
            error = problem;
    QString words;
    switch (code & 0xff) {
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR:
        if (error != 0) {
            const QString system =
                QStringLiteral("%1: %2").arg(sqlite, QString::fromLocal8Bit(std::strerror(error)));
            const QString ours = SystemErrorWords(error);
            return ours.isEmpty() ? system : QStringLiteral("%1（%2）").arg(ours, system);
        }
        words = (code & 0xff) == SQLITE_CANTOPEN ? QStringLiteral("文件或它所在的目录不能访问")
                                                 : QStringLiteral("读写文件时出错");
        break;
    case SQLITE_READONLY:
        words = QStringLiteral("文件或它所在的文件系统是只读的");
        break;
    case SQLITE_FULL:
        words = QStringLiteral("磁盘已满");
        break;
    case SQLITE_PERM:
    case SQLITE_AUTH:
        words = QStringLiteral("没有权限");
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        words = QStringLiteral("文件正被另一个程序使用");
        break;
    case SQLITE_NOMEM:
        words = QStringLiteral("内存不足");
        break;
    case SQLITE_TOOBIG:
        words = QStringLiteral("数据超过了数据库允许的长度");
        break;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        words = QStringLiteral("文件已损坏或不是图片库");
        break;
    default:
        return sqlite;
    }
    return QStringLiteral("%1（%2）").arg(words, sqlite);
}
