#pragma once

#include <optional>
#include <QString>
#include <sys/stat.h>

#include "catalogue/maintenance/MaintenanceError.h"

// A file or directory being written beside its final name: what the program
// writes outside the catalogue (a backup, an export, a picture saved as a
// file) is made owner-only under a temporary name, flushed, renamed into
// place in one step and its directory flushed. Until it is put in place it
// is removed when this goes, whatever ends the work (an error, a full disk,
// Cancel, Ctrl+C), so no partial output is ever left under either name.
// What a killed run left beside the same target is removed by the next one.
class OutputFile {
public:
    // A new name beside target: ".NAME.part-PID" in target's directory (of a
    // name too long for that, its first bytes).
    // Leftovers ".NAME.part-OTHERPID" of this user's processes that no longer
    // run are removed first.
    explicit OutputFile(const QString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return path_; }
    const QString& target() const { return target_; }
    // Makes path as an owner-only file (its descriptor, to be closed by the
    // caller) or directory. Throws MaintenanceError naming the path.
    int createFile() const;
    void createDirectory() const;
    // Flushes the file (or every file under the directory) to the disk and
    // renames it to target in one step, replacing target only when allowed;
    // then flushes the directory. A file is first given like's owner, group
    // and mode. Throws MaintenanceError naming
    // target.
    void place(bool replace, const std::optional<struct stat>& like = std::nullopt);

private:
    QString target_;
    QString path_;
    bool placed_ = false;
};

// Removes path and everything under it; a file alone too. Links are removed,
// never followed. A tree of any depth: no path longer than one name is used.
void RemoveTree(const QString& path);

// path made absolute, a symbolic link followed once: so that the file it names
// is written in its own directory and the link stays a link. Throws
// MaintenanceError(kind) naming what the path is ("目标", "图片库") when the
// link names nothing.
QString FollowedOnce(const QString& path, const QString& what, MaintenanceError::Kind kind);
