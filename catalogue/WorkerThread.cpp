/*
 * Calls queued on side_ reach this thread's event loop, where store opens the connection on first
 * use; stop closes it there and then waits for the thread to end.
 */
#include "catalogue/WorkerThread.h"

#include "platform/ThreadHandOff.h"
#include "store/Database.h"

#include <QThread>

WorkerThread::WorkerThread(const QString& name)
    : thread_(std::make_unique<QThread>()), store_(std::make_unique<Database>()) {
    thread_->setObjectName(name);
    // Created without a parent, which moveToThread requires; the thread's finished signal frees it
    // instead.
    side_ = new QObject;
    side_->moveToThread(thread_.get());
    QObject::connect(thread_.get(), &QThread::finished, side_, &QObject::deleteLater);
    thread_->start();
}

WorkerThread::~WorkerThread() {
    stop();
}

// Must be called from another thread: the blocking call would deadlock on its own.
void WorkerThread::stop() {
    if (stopped_)
        return;
    stopped_ = true;
    // The connection closes on the thread that used it, before the thread ends.
    QMetaObject::invokeMethod(
        side_,
        [this] {
            store_->close();
            HandOver(this);
        },
        Qt::BlockingQueuedConnection);
    TakeOver(this);
    thread_->quit();
    thread_->wait();
}

Database& WorkerThread::store(const QString& path, const CatalogueKey& key, quint64 generation) {
    if (!store_->isOpen() || opened_ != generation) {
        store_->open(path, key);
        opened_ = generation;
    }
    return *store_;
}
