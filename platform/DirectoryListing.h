#pragma once

#include <QFileInfoList>

class QString;

// How a directory's entries are read, and their names decoded from the file
// system's bytes. The import walks directories through this, so a test or
// another system can put its own listing in.
class DirectoryListing {
public:
    virtual ~DirectoryListing() = default;
    // The entries as ListDirectory gives them; throws FileError naming the
    // directory when it cannot be read.
    virtual QFileInfoList list(const QString& path) const = 0;
};

// The system's listing: Qt's, with names decoded as the locale's file names.
const DirectoryListing& SystemDirectoryListing();
