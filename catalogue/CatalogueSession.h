#pragma once

#include "catalogue/ImportEngine.h"
#include "catalogue/LongWork.h"
#include "store/CatalogueUnlock.h"
#include "store/Database.h"

#include <memory>
#include <QObject>
#include <QString>

class CatalogueItems;
class ThumbnailSource;

// What the maker of a session may choose; the program's window gives nothing.
struct SessionOptions {
    // Given to every import's engine (ImportEngine::BetweenFiles).
    ImportEngine::BetweenFiles betweenImportFiles;
    // The window holds its catalogue alone among copies of the program; the
    // terminal tool opens beside it.
    Database::Opener opener = Database::Opener::Program;
};

// The one owner of an open catalogue, the window's or the tool's: the file's
// path, its lock and key through the window's connection, the sign-in
// (CatalogueUnlock), the long work on the worker with its own connection, the
// thumbnails with theirs, and the items. Nothing else opens the file. Work
// that must be alone on the file (re-keying) is a job of the session: it
// closes the window's connection, says so (storeAway), runs on the worker's,
// and opens the window's again before it says storeBack and the job's end is
// told. What it owns goes in order: the long work ends (committing what
// stands), the thumbnails stop, the items go, and the connection closes last.
class CatalogueSession : public QObject {
    Q_OBJECT
public:
    explicit CatalogueSession(const QString& path, SessionOptions options = {},
                              QObject* parent = nullptr);
    ~CatalogueSession() override;

    const QString& path() const { return path_; }

    // --- Opening and signing in
    // Opens the file with the build key (and the program's lock, unless
    // opening beside the program); a file keyed
    // from a password waits, closed, for unlock(). Throws as
    // CatalogueUnlock::open does, CatalogueInUse when another copy holds it.
    void open();
    // Whether a password must be typed before the catalogue is used.
    bool passwordRequired() { return unlock_.passwordRequired(); }
    // Whether the file waits for the password that keys it (deriving its key takes a moment).
    bool keyedFile() const { return unlock_.keyedFile(); }
    // Whether typed admits the user (CatalogueUnlock::unlock).
    bool unlock(const QString& typed) { return unlock_.unlock(typed); }
    // Whether the window's connection is open: this process holds the catalogue.
    bool isOpen() const { return store_.isOpen(); }
    // Long work ends first (it commits what stands), then the connection
    // closes; nothing opens it again.
    void close();

    // --- What it owns
    // The window's connection, for the window's thread only. Closed while a
    // job is alone on the file (storeAway).
    Database& store() { return store_; }
    LongWork& work() { return *work_; }
    ThumbnailSource& thumbnails() { return *thumbnails_; }
    CatalogueItems& items() { return *items_; }
    const ImportEngine::BetweenFiles& betweenImportFiles() const {
        return options_.betweenImportFiles;
    }

    // --- Jobs alone on the file
    // Runs job on the worker with the only connection open on the file (see
    // LongWork::startAlone); the models see the store away until the window's
    // connection is open again, before done.
    void runAlone(LongWork::Job job, LongWork::Done done);
    // A password shared with the job that reads it; whoever made it wipes it
    // when the last holder lets go.
    using Secret = std::shared_ptr<const QString>;
    using PasswordChanged = std::function<void(std::exception_ptr, CatalogueUnlock::Change)>;
    // Changes the program password, re-keying the file (CatalogueUnlock::
    // ChangePassword) as a job alone on it. progress is called on the worker.
    void changePassword(Secret oldPassword, Secret newPassword, CatalogueUnlock::Progress progress,
                        PasswordChanged done);
    // Whether the window's connection is closed for a moment (a job alone on the file).
    bool storeIsAway() const { return away_; }

signals:
    // The window's connection closed for a job alone on the file: nothing may
    // read it. Items and thumbnails know it before this is said.
    void storeAway();
    // The window's connection open again, on the file as the job left it.
    void storeBack();

private:
    const QString path_;
    const SessionOptions options_;
    Database store_;
    CatalogueUnlock unlock_{store_};
    // Declared after the connection, so that each goes before it.
    std::unique_ptr<CatalogueItems> items_;
    std::unique_ptr<ThumbnailSource> thumbnails_;
    std::unique_ptr<LongWork> work_;
    bool away_ = false;
};
