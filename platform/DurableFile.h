#pragma once

#include <QString>

class QFile;

// What a crash-safe replacement of a file needs and Qt does not offer:
// flushing a file and a directory to the disk, and a rename that replaces the
// target in one step (QFile::rename refuses an existing target). Each returns
// an empty text on success, else the system's reason.
QString SyncFile(const QString& path);
QString SyncDirectory(const QString& path);
QString ReplaceFile(const QString& from, const QString& to);

// Overwriting a file where it is: the same file (its hard links, owner and
// mode stay), for a directory that takes no new file. OpenInPlace opens an
// existing file for writing from its start, neither creating nor truncating
// it; LinkCount tells whether other names share the file (1 when unknown).
QString OpenInPlace(QFile& file, const QString& path);
int LinkCount(const QString& path);
