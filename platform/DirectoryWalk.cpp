#include "platform/DirectoryWalk.h"

#include <QDir>
#include <QFileInfo>

QFileInfoList ListDirectory(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists())
        throw FileError(QStringLiteral("无法进入目录“%1”：目录不存在").arg(path));
    if (!info.isDir())
        throw FileError(QStringLiteral("无法进入目录“%1”：它不是目录").arg(path));
    if (!info.isReadable() || !info.isExecutable())
        throw FileError(QStringLiteral("无法进入目录“%1”：没有权限").arg(path));
    const QDir dir(path);
    return dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name | QDir::IgnoreCase);
}

bool DirectoryTrail::enter(const QString& path) {
    // A path that no longer resolves keeps its own name: listing it then fails
    // with a message, which is better than passing over it in silence.
    QString canonical = QFileInfo(path).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (inside_.contains(canonical))
        return false;
    inside_.append(canonical);
    return true;
}

void DirectoryTrail::leave() {
    if (!inside_.isEmpty())
        inside_.removeLast();
}
