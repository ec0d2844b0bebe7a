#include "store/FileDiagnosis.h"

#include "platform/SystemError.h"

#include <QFile>
#include <QFileInfo>

QString DiagnoseCatalogueFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("找不到数据库文件“%1”").arg(path);
    if (info.isDir())
        return QStringLiteral("“%1”是一个目录，不是数据库文件").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("无法读取数据库文件“%1”：%2").arg(path, FileErrorText(file));
    const QByteArray head = file.read(32);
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
