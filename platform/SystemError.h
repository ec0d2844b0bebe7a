#pragma once

#include <QString>

class QFileDevice;

// A failure the system reported, in words for the user: the common causes (no
// permission, no such file, a full disk, a read-only file system, a directory
// where a file belongs, ...) in the program's words, the system's own text in
// brackets after them. A cause without words of ours is the system's text alone.
QString SystemErrorText(int error);
// The program's words alone for a system error; empty when it has none.
QString SystemErrorWords(int error);
// The same with the caller's words for the cause.
QString SystemErrorText(int error, const QString& words);
// The last failure of a file (QFile, QSaveFile), in the same form.
QString FileErrorText(const QFileDevice& file);
