#pragma once

#include "catalogue/WorkerThread.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <QObject>

class Database;

// Runs long store work (an import, a large delete) on a worker thread with a
// connection of its own to the catalogue file, opened beside the window's on
// first use and kept. The window's thread never waits on it: what the work
// reports reaches the window through queued signals, and its end through
// the done call. One piece of work at a time.
class LongWork : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(Database& store, const std::atomic<bool>& cancelled)>;
    // The failure the job threw; null when it ended well.
    using Done = std::function<void(std::exception_ptr failure)>;

    explicit LongWork(const Database& main, QObject* parent = nullptr);
    // Cancels the running work and waits for its end; its done call is dropped.
    ~LongWork() override;

    bool busy() const { return busy_; }
    // Starts job on the worker; done runs on this object's thread once it has
    // ended and every signal it sent on the way has been delivered.
    void start(Job job, Done done);
    // The same for work that brings its own connection: re-keying works on the
    // window's, which the window leaves alone until done.
    void startUnconnected(std::function<void(const std::atomic<bool>& cancelled)> job, Done done);
    // Asks the running work to stop at its next look; it commits what stands.
    void cancel() { cancelled_ = true; }
    // Cancels and waits until the work has ended (the window closing). Its
    // done call still comes, through the event loop.
    void finish();

private:
    // Runs work on the worker, then done here.
    void launch(std::function<void()> work, Done done);

    const Database& main_;
    // Its connection: the work's.
    WorkerThread worker_;
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> running_ = false;
    bool busy_ = false;
};
