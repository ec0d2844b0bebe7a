#pragma once

#include "store/GroupedCommit.h"
#include "store/ItemKind.h"

#include <atomic>
#include <exception>
#include <functional>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QStringList>

class Database;
class DirectoriesEntered;
class DirectoryListing;

// An item the engine added: its row is written (in the open group) before it
// is reported, so a failed write never leaves a node behind.
struct ImportedItem {
    qint32 parentId = 0;
    qint32 id = 0;
    QString name; // the record's name: cut to 50 GBK bytes
    QString text; // the node's text
    TItemKind kind = ikPicture;
};

// Brings picture files into the store without a window: it walks, reads and
// writes, and reports through signals. Rows are committed in groups (at most
// half a second and 64 MB each), at the end, at Cancel and before a failure is
// reported, so a crash loses at most the last moments and a failure keeps
// what came before. Between two files, at most every LookMs, it reports the
// file. It runs on whatever thread calls it (the window's runs it on a worker):
// cancel() and a shared cancel flag may come from any thread.
class ImportEngine : public QObject {
    Q_OBJECT
public:
    // Called on the engine's thread between two files, before it looks for
    // Cancel, with the number of items reported so far. Tests hold a run on
    // the worker there, so that the window's Cancel falls where they want it
    // whatever the threads' timing; the program gives none.
    using BetweenFiles = std::function<void(int reported)>;

    explicit ImportEngine(Database& store, BetweenFiles betweenFiles = {},
                          QObject* parent = nullptr);
    ImportEngine(Database& store, const DirectoryListing& listing, BetweenFiles betweenFiles = {},
                 QObject* parent = nullptr);

    // Each runs to its end before it returns, and ends with finished(); by
    // then every item it reported and did not withdraw is in the file.
    // Files chosen in the file dialog: every one, its note its path.
    void addFiles(qint32 folderId, const QStringList& paths);
    // Files dropped on the window, by the bytes of their paths: JPEG and BMP
    // by name, their notes their paths.
    void addDropped(qint32 folderId, const QList<QByteArray>& paths);
    // The directory at path and its subdirectories, files first: a folder for
    // every directory with a picture of its own, notes the file names. Each
    // directory is entered once, however many links lead to it.
    void importDirectory(qint32 folderId, const QString& path);

    // Stops the run before the next file.
    void cancel() { cancelled_ = true; }
    // Another flag that stops the run the same way (the worker's); it must
    // outlive the runs.
    void stopWith(const std::atomic<bool>* flag) { stopFlag_ = flag; }
    // What ended the last run when it failed, for the caller to raise again.
    std::exception_ptr failure() const { return failure_; }

    static constexpr qint64 LookMs = 50;
    // How often the run reports its file (tests).
    void setLookInterval(qint64 milliseconds) { lookMs_ = milliseconds; }
    // The bounds of a group of rows committed together (tests).
    void setGroupBounds(GroupedCommit::Bounds bounds) { group_.setBounds(bounds); }

    // A picture's item name: its file name without the last four characters.
    static QString itemName(const QString& fileName);
    // Directory import and drops take JPEG and BMP files only, told by name.
    static bool isAcceptedPicture(const QString& fileName);

signals:
    // The file about to be read (the latest one when several started since
    // the last report).
    void fileStarted(const QString& fileName);
    // A new item, after its row is written.
    void itemAdded(const ImportedItem& item);
    // Items reported before whose rows did not reach the file (their group's
    // commit failed): the last first, so a folder comes after its contents.
    void itemsWithdrawn(const QList<qint32>& ids);
    // The run failed with this text (the error box's); what came before stays.
    void failed(const QString& text);
    void finished();

private:
    struct PictureSource {
        QByteArray path; // the bytes the file is opened by
        QString shown;   // the path as an error names it
        QString note;
    };

    template <class Work> void run(Work&& work);
    // Between two entries: commits a group that is due, and reports the file
    // when a look is due. True once cancelled.
    bool stopAsked();
    void starting(const QString& fileName);
    void commitGroup();
    void withdrawGroup();
    void added(const ImportedItem& item, const QString& shown, qint64 bytes);
    qint32 addFolder(qint32 parentId, const QString& name, const QString& shown);
    void addPicture(qint32 parentId, const QString& name, const QString& text,
                    const PictureSource& source);
    void walkDirectory(qint32 targetId, const QByteArray& path, DirectoriesEntered& entered);

    Database& store_;
    const DirectoryListing& listing_;
    const BetweenFiles betweenFiles_;
    GroupedCommit group_;
    std::atomic<bool> cancelled_ = false;
    const std::atomic<bool>* stopFlag_ = nullptr;
    std::exception_ptr failure_;

    qint64 lookMs_ = LookMs;
    QElapsedTimer looked_;
    QString latest_;
    bool unreported_ = false;
    int reported_ = 0;

    // The items of the open group, and the file an error names for it.
    QList<qint32> groupIds_;
    QString groupFirst_;
    bool groupHasPicture_ = false;
};
