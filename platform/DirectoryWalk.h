#pragma once

#include "platform/FileError.h"

#include <QByteArray>
#include <QString>
#include <set>
#include <utility>
#include <vector>

// One entry of a directory as a picture import takes it: its name as the file
// system holds it (bytes, not always UTF-8), the name as shown, and whether it
// is a directory once links are followed (a dangling link is not).
struct DirectoryEntry {
    QByteArray name;
    QString text;
    bool isDirectory = false;
};

// One directory's entries: every kind (hidden entries, links and dangling
// links included), by shown name with letter case ignored, without "." and
// "..". Throws FileError naming the directory (as pathText) when it does not
// exist, cannot be entered, or its path is longer than the system allows.
std::vector<DirectoryEntry> ListDirectory(const QByteArray& path, const QString& pathText);

// The directories a walk has entered, by device and inode: each is entered
// once, however many links lead to it, so links that lead back into the tree
// neither make the walk endless nor import a directory twice.
class DirectoriesEntered {
public:
    // Enters the directory at path unless this walk entered it before; returns
    // whether it entered. A path that does not resolve is entered, so that
    // listing it fails with a message rather than passing over it in silence.
    bool enter(const QByteArray& path);

private:
    std::set<std::pair<quint64, quint64>> entered_;
};
