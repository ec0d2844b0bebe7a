#pragma once

#include "platform/DirectoryWalk.h"

#include <QByteArray>
#include <QString>
#include <vector>

// How a directory's entries are read: by the bytes of its path, each entry
// with the bytes of its name and the name as shown. The import walks
// directories through this, so a test or another system can put its own
// listing in.
class DirectoryListing {
public:
    virtual ~DirectoryListing() = default;
    // The entries as ListDirectory gives them; throws FileError naming the
    // directory (as pathText) when it cannot be read.
    virtual std::vector<DirectoryEntry> list(const QByteArray& path,
                                             const QString& pathText) const = 0;
};

// The system's listing: the file system's names as they are, shown as UTF-8,
// else GBK.
const DirectoryListing& SystemDirectoryListing();
