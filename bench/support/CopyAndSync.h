#pragma once

#include "support/BenchTimer.h"

#include <QFile>
#include <QProcess>
#include <QString>
#include <stdexcept>

// The reference for work that rewrites a whole catalogue: the file copied
// with cp and flushed with sync, in milliseconds; the copy is removed after.
inline double CopyAndSync(const QString& from, const QString& to) {
    const double ms = Milliseconds([&] {
        if (QProcess::execute(
                QStringLiteral("sh"),
                {QStringLiteral("-c"), QStringLiteral("cp \"$0\" \"$1\" && sync"), from, to}) != 0)
            throw std::runtime_error("cp + sync failed");
    });
    QFile::remove(to);
    return ms;
}
