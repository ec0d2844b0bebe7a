#pragma once

#include <QString>

// What a crash-safe replacement of a file needs and Qt does not offer:
// flushing a file and a directory to the disk, and a rename that replaces the
// target in one step (QFile::rename refuses an existing target). Each returns
// an empty text on success, else the system's reason.
QString SyncFile(const QString& path);
QString SyncDirectory(const QString& path);
QString ReplaceFile(const QString& from, const QString& to);
