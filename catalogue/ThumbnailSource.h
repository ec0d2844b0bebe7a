#pragma once

#include "catalogue/FixedPool.h"
#include "catalogue/WorkerThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <QImage>
#include <QList>
#include <QObject>

class CatalogueKey;
class Database;

// Thumbnails for the grid: the kept one when there is one, else made from
// the picture's bytes and kept. Read and kept on a thread of its own with its
// own connection to the catalogue file, made on a fixed pool of threads. The window never waits on
// it, and it never waits on the window's long work beyond the file's short write locks.
class ThumbnailSource : public QObject {
    Q_OBJECT
public:
    explicit ThumbnailSource(const Database& main, QObject* parent = nullptr);
    // Drops what is asked and stops the thumbnails being made; a decode that
    // does not stop within moments is left to end on its own thread, which
    // holds nothing of this object.
    ~ThumbnailSource() override;

    // Asks for the thumbnails of ids, the first the most wanted. What was
    // asked before and is not made yet is dropped: the grid asks for what it
    // shows now.
    void want(const QList<qint32>& ids);
    // Drops what is asked and not made yet.
    void forget();
    // Makes and keeps the thumbnails of ids (an import's new pictures) when
    // nothing on screen waits, without telling them.
    void prepare(const QList<qint32>& ids);
    // Whether every thumbnail prepare() was given has been made (tests).
    bool prepared();
    // The window's connection closed for a moment (re-keying works on the
    // file alone), and back: meanwhile neither it nor the file is asked
    // anything. What was asked for is dropped; what prepare() was given waits.
    void setFileAway(bool away);

    // How many thumbnails are made at once: the machine's processors, at most 4.
    static int MadeAtOnce();
    // The memory the thumbnails made at once may take together (the pictures'
    // bytes and what they decode to); one alone may take more.
    static constexpr qint64 BytesAtOnce = qint64{768} * 1024 * 1024;
    // How long the making of one thumbnail may take before it is given up.
    static constexpr std::chrono::milliseconds DefaultBudget{10000};
    void setBudget(std::chrono::milliseconds budget) { budget_ = budget.count(); }

    // Decodes stopped short because this went (tests).
    static int StoppedShort();

    // How many were made from a picture's bytes (tests and benchmarks).
    int madeFromPictures() const { return fromPictures_; }

signals:
    // Picture id's thumbnail; a null image when its bytes do not decode.
    // Nothing comes for an ID that is no picture (any more).
    void made(qint32 id, const QImage& thumbnail);
    // Picture id is too large to make a thumbnail of (its header says so, or
    // its decode ran past the budget). Nothing is kept: asked again, it is
    // tried again.
    void tooLarge(qint32 id);
    // A thumbnail could not be had for now (the file busy): asked again later.
    void stalled();

private:
    struct Shared;
    struct Read;
    struct Making;
    void work();
    // The kept thumbnail told at once; else the picture read, to be made.
    std::optional<Read> readPicture(qint32 id, bool tell);
    // The thumbnail started on a thread of its own.
    Making start(Read&& read);
    // Waits until one of those started is made; its place in making, or
    // none once this is going.
    std::optional<std::size_t> firstMade(std::deque<Making>& making);
    // Keeps a made thumbnail and tells it.
    void finish(Making& making);
    // This is going: what waits on the pool is dropped, what runs there
    // stops at its next step.
    void LetGo(std::deque<Making>& making);
    // Both under mutex_: the key for the worker's connection (false when the
    // window's is closed), and starting the worker unless it runs.
    bool takeKey();
    void wake();

    const Database& main_;
    // Guards the queue, the key and running_. A standard mutex, which
    // ThreadSanitizer sees, unlike Qt's own.
    std::mutex mutex_;
    std::deque<qint32> queue_;
    std::deque<qint32> background_;
    bool running_ = false;
    bool stopping_ = false;
    bool away_ = false;
    // The window's connection as the worker's follows it: a re-keying opens
    // the file anew, and the worker then opens it again.
    std::shared_ptr<CatalogueKey> key_;
    QString path_;
    quint64 generation_ = 0;
    std::atomic<int> fromPictures_ = 0;
    std::atomic<qint64> budget_ = DefaultBudget.count();
    // What the threads making thumbnails share with the worker; they may
    // outlive this.
    std::shared_ptr<Shared> shared_;
    // The threads the thumbnails are made on, MadeAtOnce() of them; stopped
    // after the worker, which gives them their work.
    FixedPool pool_;
    // Its thread and connection; stopped first when this goes.
    WorkerThread worker_;
};
