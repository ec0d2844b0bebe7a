#include "catalogue/LongWork.h"

#include "platform/ThreadHandOff.h"
#include "store/CatalogueKey.h"
#include "store/CatalogueLock.h"
#include "store/Database.h"

#include <optional>

LongWork::LongWork(Database& main, QObject* parent)
    : QObject(parent), main_(main), worker_(QStringLiteral("LongWork")) {
    setObjectName(QStringLiteral("LongWork"));
}

LongWork::~LongWork() {
    cancelled_ = true;
    worker_.stop();
}

void LongWork::start(Job job, Done done) {
    cancelled_ = false;
    // Taken here, where the window's connection lives; opened there, where
    // its key derivation does not hold up the window.
    auto key = std::make_shared<CatalogueKey>(main_.keyCopy());
    const QString path = main_.path();
    const quint64 generation = main_.generation();
    // One size limit for pictures, whichever connection writes them.
    const int lengthLimit = main_.lengthLimit();
    launch(
        [this, key, path, generation, lengthLimit, job = std::move(job)] {
            // A re-keying since the last work replaced the file: opened anew.
            Database& store = worker_.store(path, *key, generation);
            store.setLengthLimit(lengthLimit);
            job(store, cancelled_);
        },
        std::move(done));
}

void LongWork::startAlone(Job job, Done done) {
    // What goes over to the job's connection and comes back: the program's
    // lock, which never lapses, and the key the file has when the job ends.
    struct Handed {
        std::optional<CatalogueKey> key;
        CatalogueLock lock;
    };
    // A Cancel from here on counts, also one given while the file goes away.
    cancelled_ = false;
    auto handed = std::make_shared<Handed>();
    handed->key.emplace(main_.keyCopy());
    const QString path = main_.path();
    const quint64 generation = main_.generation();
    const int lengthLimit = main_.lengthLimit();
    handed->lock = main_.handOverLock();
    main_.close();
    emit fileAway();
    launch(
        [this, handed, path, generation, lengthLimit, job = std::move(job)] {
            Database* store = nullptr;
            // Whatever happens, the lock and the key the file now opens with
            // go back for the window's connection.
            const auto giveBack = [&] {
                if (!store)
                    return;
                if (store->holdsLock())
                    handed->lock = store->handOverLock();
                // Derived here, so that the window's reopen waits for nothing.
                if (store->isOpen())
                    handed->key.emplace(store->preparedKey());
            };
            try {
                store = &worker_.store(path, *handed->key, generation);
                store->setLengthLimit(lengthLimit);
                store->takeOverLock(std::move(handed->lock));
                job(*store, cancelled_);
            } catch (...) {
                giveBack();
                throw;
            }
            giveBack();
        },
        [this, handed, path, done = std::move(done)](std::exception_ptr failure) {
            // The window is closing (finish): its connection stays closed.
            if (!closing_) {
                try {
                    if (handed->lock.held())
                        main_.reopen(*handed->key, std::move(handed->lock));
                    else
                        // The job lost the lock with its connection: taken anew.
                        main_.open(path, *handed->key, Database::Opener::Program);
                } catch (...) {
                    if (!failure)
                        failure = std::current_exception();
                }
                if (main_.isOpen())
                    emit fileBack();
            }
            done(failure);
        });
}

void LongWork::startUnconnected(std::function<void(const std::atomic<bool>&)> job, Done done) {
    cancelled_ = false;
    launch([this, job = std::move(job)] { job(cancelled_); }, std::move(done));
}

void LongWork::launch(std::function<void()> work, Done done) {
    busy_ = true;
    running_ = true;
    HandOver(this);
    QMetaObject::invokeMethod(
        worker_.side(),
        [this, work = std::move(work), done = std::move(done)]() mutable {
            TakeOver(this);
            std::exception_ptr failure;
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            // What the job holds goes here, on the worker, before the window
            // hears of the end.
            work = nullptr;
            running_ = false;
            HandOver(this);
            // Queued after every signal the job sent, so it is delivered after
            // them; dropped with this object when it goes first. What the done
            // call holds (a dialog, say) must be let go on the window's thread:
            // it moves over whole and is let go inside the call, because the
            // queued call itself may be freed on either thread.
            QMetaObject::invokeMethod(
                this,
                [this, done = std::move(done), failure]() mutable {
                    TakeOver(this);
                    busy_ = false;
                    const Done end = std::move(done);
                    end(failure);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void LongWork::finish() {
    closing_ = true;
    if (!running_)
        return;
    cancelled_ = true;
    // Waits for the job, not for the window: a call queued behind it returns once it is over.
    QMetaObject::invokeMethod(
        worker_.side(), [this] { HandOver(this); }, Qt::BlockingQueuedConnection);
    TakeOver(this);
}
