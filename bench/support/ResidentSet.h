#pragma once

#include <QFile>
#include <QtGlobal>

// The process's resident set size in KiB (VmRSS of /proc/self/status); -1
// where the system does not report it.
inline qint64 ResidentKiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // readAll, not a line loop: a /proc file claims size 0, so atEnd() holds at once.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}
