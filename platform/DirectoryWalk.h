#pragma once

#include "platform/FileError.h"

#include <QFileInfoList>
#include <QStringList>

// One directory's entries as a picture import takes them: every kind (hidden
// and system entries, links and dangling links included), by name with letter
// case ignored, without "." and "..". Throws FileError naming the directory
// when it does not exist or cannot be entered.
QFileInfoList ListDirectory(const QString& path);

// The directories a walk is inside, by canonical path. A link that leads back
// into one of them would make the walk endless, so it is not entered.
class DirectoryTrail {
public:
    // Enters path unless the walk is already inside the directory it leads to;
    // returns whether it entered. A directory entered must be left again.
    bool enter(const QString& path);
    void leave();

private:
    QStringList inside_;
};
