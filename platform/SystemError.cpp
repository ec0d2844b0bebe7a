/*
 * Turns error numbers and Qt file errors into one form of message: the program's words, then the
 * system's text in brackets. Numbers are looked up in the Causes table, and WithSystemText joins
 * the two parts. A QFileDevice offers only a text and a broad category, so FileErrorText first
 * matches the text back to a number in the table and falls back to the category.
 */
#include "platform/SystemError.h"

#include <cerrno>
#include <cstring>
#include <QFileDevice>

namespace {

struct Cause {
    int error;
    const char* words;
};

// UTF-8 in the source.
const Cause Causes[] = {
    {ENOENT, "文件或目录不存在"},
    {EACCES, "没有权限"},
    {EPERM, "没有权限"},
    {ENOSPC, "磁盘已满"},
    {EDQUOT, "磁盘配额已用完"},
    {EROFS, "文件系统是只读的"},
    {EISDIR, "它是一个目录，不是文件"},
    {ENOTDIR, "路径中的某一部分不是目录"},
    {ENAMETOOLONG, "路径太长，超过了系统允许的长度"},
    {ELOOP, "符号链接太多或形成循环"},
    {EEXIST, "文件已经存在"},
    {EBUSY, "文件正被占用"},
    {ETXTBSY, "文件正被占用"},
    {EMFILE, "打开的文件太多"},
    {ENFILE, "打开的文件太多"},
    {ENOMEM, "内存不足"},
    {EIO, "读写磁盘时出错"},
    {EFBIG, "文件太大"},
    {EXDEV, "不能跨文件系统移动文件"},
};

QString SystemText(int error) {
    // strerror answers in the encoding of the locale, and its buffer may be reused by a later
    // call, so the text is copied into a QString at once.
    return QString::fromLocal8Bit(std::strerror(error));
}

QString WithSystemText(const QString& words, const QString& system) {
    // Either part may be missing; the other then stands alone, without empty brackets.
    if (words.isEmpty())
        return system;
    if (system.isEmpty())
        return words;
    return QStringLiteral("%1（%2）").arg(words, system);
}

} // namespace

QString SystemErrorText(int error, const QString& words) {
    return WithSystemText(words, SystemText(error));
}

QString SystemErrorWords(int error) {
    for (const Cause& cause : Causes)
        if (cause.error == error)
            return QString::fromUtf8(cause.words);
    // Empty is a valid answer: SystemErrorText then shows the system's text by itself.
    return {};
}

QString SystemErrorText(int error) {
    return SystemErrorText(error, SystemErrorWords(error));
}

QString FileErrorText(const QFileDevice& file) {
    const QString system = file.errorString();
    // The file classes word a system error as the C library does: find it.
    for (const Cause& cause : Causes)
        if (system == SystemText(cause.error))
            return SystemErrorText(cause.error);
    // Reached when the text matched no entry, such as a message of Qt's own or a system error that
    // the table lacks.
    QString words;
    switch (file.error()) {
    case QFileDevice::ReadError:
        words = QStringLiteral("读取时出错");
        break;
    case QFileDevice::WriteError:
        words = QStringLiteral("写入时出错");
        break;
    case QFileDevice::OpenError:
        words = QStringLiteral("无法打开");
        break;
    case QFileDevice::ResourceError:
        words = QStringLiteral("系统资源不足（例如磁盘已满）");
        break;
    case QFileDevice::PermissionsError:
        words = QStringLiteral("没有权限");
        break;
    case QFileDevice::RemoveError:
        words = QStringLiteral("无法删除");
        break;
    case QFileDevice::RenameError:
        words = QStringLiteral("无法改名");
        break;
    case QFileDevice::ResizeError:
        words = QStringLiteral("无法改变文件大小");
        break;
    // The remaining categories leave words empty, so only the file's own text is shown.
    default:
        break;
    }
    return WithSystemText(words, system);
}
