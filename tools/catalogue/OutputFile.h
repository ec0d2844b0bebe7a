#pragma once

#include <QString>

// A file or directory being written beside its final name. Until it is put
// in place it is removed when this goes, whatever ends the work (an error,
// a full disk, Ctrl+C), so no partial output is ever left under either name.
class OutputFile {
public:
    // A new name beside target: ".NAME.part-PID" in target's directory.
    explicit OutputFile(const QString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    const QString& path() const { return path_; }
    const QString& target() const { return target_; }
    // Flushes the file (or every file under the directory) to the disk and
    // renames it to target in one step, replacing target only when allowed;
    // then flushes the directory. Throws ToolError naming target.
    void place(bool replace);

private:
    QString target_;
    QString path_;
    bool placed_ = false;
};

// Removes path and everything under it; a file alone too. Links are removed,
// never followed.
void RemoveTree(const QString& path);
