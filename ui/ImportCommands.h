#pragma once

#include <QObject>
#include <QStringList>

class CommandContext;
class DirectoryTrail;
class FolderCommands;
class QDropEvent;
class TItemNode;

// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window.
class ImportCommands : public QObject {
    Q_OBJECT
public:
    // Directory import makes folders as folder editing does.
    ImportCommands(CommandContext& context, FolderCommands& folders);

    void AddPicMenuClick();
    void InFolderMenuClick();
    void WMDropFiles(const QStringList& paths);

    // Whether the window takes this drag of files from the file manager: while
    // drops are on and no import runs, local files, copied.
    bool TakesFiles(QDropEvent* event) const;
    // The local files a drag carries.
    static QStringList DraggedFiles(QDropEvent* event);

    // The row of a new picture node with the bytes of its file; the note is
    // the name the file is read by unless given.
    void AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName);
    void AddPictureRow(qint32 parentId, const TItemNode* node, const QString& fileName,
                       const QString& note);

private:
    // Imports the picture files of the directory at path, then its
    // subdirectories, below target: a folder for each directory that holds an
    // accepted file of its own. trail holds the directories the walk is inside.
    void ImportDirectory(TItemNode* target, const QString& path, DirectoryTrail& trail);

    CommandContext& context_;
    FolderCommands& folders_;
};
