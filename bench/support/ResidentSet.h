#pragma once

#include <QFile>
#include <QtGlobal>

// A memory figure of this process from /proc/self/status, in KiB ("VmRSS:"
// resident now, "VmHWM:" its peak); -1 where the system does not report it.
inline qint64 StatusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // readAll, not a line loop: a /proc file claims size 0, so atEnd() holds at once.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

inline qint64 ResidentKiB() {
    return StatusKiB("VmRSS:");
}
