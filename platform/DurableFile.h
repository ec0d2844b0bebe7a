#pragma once

#include <QString>
#include <sys/types.h>

class QFile;
struct stat;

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

// A new file at path, never through a link and never over an existing name,
// open for writing and owner-only (0600, less by the umask) from its first
// byte, so that nobody else can open it while it is being filled. The
// descriptor, or -1 with errno set.
int CreateOwnerOnlyFile(const QString& path);
// Gives the file at path (a link is not followed) the owner and group of
// like where the user may set them, then like's permission bits. The group's
// bits are dropped when the file could not be given like's group, so that it
// is never open to more people than like is. An empty text on success, else
// the system's reason.
QString MatchOwnerAndMode(const QString& path, const struct stat& like);
