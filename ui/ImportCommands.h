#pragma once

#include <exception>
#include <optional>
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTimer>

class CommandContext;
class QDropEvent;

// Picture import: files from the file dialog, a whole directory tree, and
// files dropped on the window.
class ImportCommands : public QObject {
    Q_OBJECT
public:
    // The work itself is ImportEngine's; these drive it with the progress dialog.
    explicit ImportCommands(CommandContext& context);

    void AddPicMenuClick();
    void InFolderMenuClick();
    void WMDropFiles(const QList<QByteArray>& paths);
    // Files given on the command line or handed over by a later start of the
    // program: imported as a drop into the selected folder; without one into
    // the folder the last import went to, else into one the person picks.
    // They wait while an import or a dialog is under way.
    void OpenFiles(const QList<QByteArray>& paths);

    // Whether the window takes this drag of files from the file manager: while
    // drops are on and no import runs, local files, copied.
    bool TakesFiles(QDropEvent* event) const;
    // The local files a drag carries, as the bytes of their paths.
    static QList<QByteArray> DraggedFiles(QDropEvent* event);

private:
    void AddDroppedInto(qint32 folder, const QList<QByteArray>& paths);
    void ImportHanded();
    std::optional<qint32> HandedFilesFolder();
    void FinishImport(const std::exception_ptr& failure);

    CommandContext& context_;
    QList<QByteArray> handed_;
    QTimer handedLater_;
};
