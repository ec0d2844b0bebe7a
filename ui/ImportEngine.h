#pragma once

#include "store/ItemKind.h"

#include <exception>
#include <QObject>
#include <QStringList>

class Database;
class DirectoryListing;
class DirectoryTrail;

// An item the engine adds: the caller shows it as a node (as the last child of
// the parent's node) before the engine writes its row.
struct ImportedItem {
    qint32 parentId = 0;
    qint32 id = 0;
    QString name; // the record's name: cut to 50 GBK bytes
    QString text; // the node's text
    TItemKind kind = ikPicture;
};

// Brings picture files into the store without a window: it walks, reads and
// writes, and reports through signals. Every picture is its own committed row,
// so Cancel or a failure keeps what came before. Between two files it lets
// pending events through, so that cancel() can come from a button.
class ImportEngine : public QObject {
    Q_OBJECT
public:
    explicit ImportEngine(Database& store, QObject* parent = nullptr);
    ImportEngine(Database& store, const DirectoryListing& listing, QObject* parent = nullptr);

    // Each runs to its end before it returns, and ends with finished().
    // Files chosen in the file dialog: every one, its note its path.
    void AddFiles(qint32 folderId, const QStringList& paths);
    // Files dropped on the window: JPEG and BMP by name, their notes their paths.
    void AddDropped(qint32 folderId, const QStringList& paths);
    // The directory at path and its subdirectories, files first: a folder for
    // every directory with a picture of its own, notes the file names.
    void ImportDirectory(qint32 folderId, const QString& path);

    // Stops the run at the next file.
    void cancel() { cancelled_ = true; }
    // What ended the last run when it failed, for the caller to raise again.
    std::exception_ptr failure() const { return failure_; }

    // A picture's item name: its file name without the last four characters.
    static QString ItemName(const QString& fileName);
    // Directory import and drops take JPEG and BMP files only, told by name.
    static bool IsAcceptedPicture(const QString& fileName);

signals:
    // The file about to be read.
    void fileStarted(const QString& fileName);
    // A new item, before its row is written.
    void itemAdded(const ImportedItem& item);
    // The run failed with this text (the error box's); what came before stays.
    void failed(const QString& text);
    void finished();

private:
    template <class Work> void Run(Work&& work);
    bool Cancelled();
    qint32 AddItem(qint32 parentId, const QString& name, const QString& text, TItemKind kind);
    void AddPicture(qint32 parentId, const QString& name, const QString& text,
                    const QString& fileName, const QString& note);
    void WalkDirectory(qint32 targetId, const QString& path, DirectoryTrail& trail);

    Database& store_;
    const DirectoryListing& listing_;
    bool cancelled_ = false;
    std::exception_ptr failure_;
};
