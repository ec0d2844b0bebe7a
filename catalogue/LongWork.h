#pragma once

#include "catalogue/WorkerThread.h"

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <QObject>

class Database;

// Runs long store work (an import, a large delete, re-keying) on a worker
// thread with a connection of its own to the catalogue file, opened beside
// the window's on first use and kept. The window's thread never waits on it:
// what the work reports reaches the window through queued signals, and its
// end through the done call. One piece of work at a time.
class LongWork : public QObject {
    Q_OBJECT
public:
    using Job = std::function<void(Database& store, const std::atomic<bool>& cancelled)>;
    // The failure the job threw; null when it ended well.
    using Done = std::function<void(std::exception_ptr failure)>;

    // main: the window's connection, used and closed and opened only on this object's thread.
    explicit LongWork(Database& main, QObject* parent = nullptr);
    // Cancels the running work and waits for its end; its done call is dropped.
    ~LongWork() override;

    bool busy() const { return busy_; }
    // Starts job on the worker; done runs on this object's thread once it has
    // ended and every signal it sent on the way has been delivered.
    void start(Job job, Done done);
    // The same for work that must be alone on the file (re-keying replaces
    // it): the window's connection is closed here before the job starts and
    // opened again here once it has ended, before done, on the file as the
    // job left it and with the key it then has (its connection's). The job's
    // connection holds the program's lock meanwhile. Between fileAway and
    // fileBack the window's connection is closed and nothing may read it.
    // When it cannot be opened again, done gets that failure (unless the job
    // failed first) and the connection stays closed.
    void startAlone(Job job, Done done);
    // The same for work that brings its own connection.
    void startUnconnected(std::function<void(const std::atomic<bool>& cancelled)> job, Done done);
    // Asks the running work to stop at its next look; it commits what stands.
    void cancel() { cancelled_ = true; }
    // Cancels and waits until the work has ended (the window closing). Its
    // done call still comes, through the event loop.
    void finish();

signals:
    // The window's connection closed for work alone on the file, and open again.
    void fileAway();
    void fileBack();

private:
    // Runs work on the worker, then done here.
    void launch(std::function<void()> work, Done done);

    Database& main_;
    // Its connection: the work's.
    WorkerThread worker_;
    std::atomic<bool> cancelled_ = false;
    std::atomic<bool> running_ = false;
    bool busy_ = false;
    // finish() was called: the window's connection is not opened again.
    bool closing_ = false;
};
