#include "store/FileDiagnosis.h"

#include "platform/RegularFile.h"

#include <cerrno>

#include <QFile>
#include <sys/stat.h>

QString DiagnoseCatalogueFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0) {
        if (errno == ENOENT)
            return QStringLiteral("找不到数据库文件“%1”").arg(path);
        return QStringLiteral("无法读取数据库文件“%1”：%2").arg(path, FileErrorReason(errno));
    }
    // Looked at before any open: opening a FIFO waits for a writer, and a
    // device is never a catalogue.
    if (!S_ISREG(info.st_mode)) {
        const QString kind = FileKind(info.st_mode);
        return QStringLiteral("“%1”是%2，不是数据库文件")
            .arg(path, kind.isEmpty() ? QStringLiteral("一个特殊文件") : kind);
    }
    QByteArray head;
    try {
        RegularFile file(name);
        head = file.read(32);
    } catch (const FileError& e) {
        return QStringLiteral("无法读取数据库文件“%1”：%2").arg(path, e.text());
    }
    if (head.isEmpty())
        return QStringLiteral("数据库文件“%1”是空文件，里面没有图片库").arg(path);
    if (head.startsWith(QByteArray("SQLite format 3\0", 16)))
        return QStringLiteral("数据库文件“%1”是未加密的 SQLite 数据库，不是本程序的图片库")
            .arg(path);
    // Jet and ACE files carry their format name at offset 4.
    const QByteArray format = head.mid(4, 15);
    if (format == "Standard Jet DB" || format == "Standard ACE DB")
        return QStringLiteral("数据库文件“%1”是 Access (Jet) 数据库，本程序只能打开加密的 "
                              "SQLite 图片库")
            .arg(path);
    return {};
}
