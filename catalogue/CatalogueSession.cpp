/*
 * Ties one connection to the items, the thumbnails and the long work, all built on it, and passes
 * the long work's notice that the file is away or back to the other two before telling anyone
 * outside. A password change runs through runAlone like other work that needs the file to itself.
 */
#include "catalogue/CatalogueSession.h"

#include "catalogue/CatalogueItems.h"
#include "catalogue/ThumbnailSource.h"

CatalogueSession::CatalogueSession(const QString& path, SessionOptions options, QObject* parent)
    : QObject(parent), path_(path), options_(std::move(options)),
      items_(std::make_unique<CatalogueItems>(store_)),
      thumbnails_(std::make_unique<ThumbnailSource>(store_)),
      work_(std::make_unique<LongWork>(store_)) {
    setObjectName(QStringLiteral("CatalogueSession"));
    // The models and the thumbnails hear first, so that nothing told of the
    // change reads a closed connection or misses the file coming back.
    connect(work_.get(), &LongWork::fileAway, this, [this] {
        // Set before anyone is told, so that storeIsAway() already answers rightly inside whatever
        // the calls below set off.
        away_ = true;
        items_->setStoreAway(true);
        thumbnails_->setFileAway(true);
        emit storeAway();
    });
    connect(work_.get(), &LongWork::fileBack, this, [this] {
        away_ = false;
        items_->setStoreAway(false);
        thumbnails_->setFileAway(false);
        emit storeBack();
    });
}

CatalogueSession::~CatalogueSession() {
    close();
    work_.reset();
    thumbnails_.reset();
    items_.reset();
}

void CatalogueSession::open() {
    unlock_.open(path_, options_.opener);
}

void CatalogueSession::close() {
    work_->finish();
    store_.close();
}

void CatalogueSession::runAlone(LongWork::Job job, LongWork::Done done) {
    work_->startAlone(std::move(job), std::move(done));
}

void CatalogueSession::changePassword(Secret oldPassword, Secret newPassword,
                                      CatalogueUnlock::Progress progress, PasswordChanged done) {
    // Shared because the job writes the outcome and the end of the job reads it later. When
    // ChangePassword throws, nothing is assigned and done gets Cancelled beside the exception, so
    // done has to look at the exception first. Neither password may be null, as the job
    // dereferences both.
    auto change = std::make_shared<CatalogueUnlock::Change>(CatalogueUnlock::Change::Cancelled);
    runAlone(
        [oldPassword = std::move(oldPassword), newPassword = std::move(newPassword),
         progress = std::move(progress),
         change](Database& store, const std::atomic<bool>& cancelled) {
            *change = CatalogueUnlock::ChangePassword(store, *oldPassword, *newPassword, progress,
                                                      &cancelled);
        },
        [change, done = std::move(done)](std::exception_ptr failure) { done(failure, *change); });
}
