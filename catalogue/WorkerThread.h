#pragma once

#include <memory>
#include <QString>

class CatalogueKey;
class Database;
class QObject;
class QThread;

// A thread of its own with a connection to the catalogue file that lives on
// it: opened, used and closed there, beside the window's connection.
class WorkerThread {
public:
    explicit WorkerThread(const QString& name);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Closes the connection on the thread, then ends the thread. Calls queued
    // before it still run first. Once only; the destructor does it too.
    void stop();
    // The object whose queued calls run on the thread.
    QObject* side() const { return side_; }
    // On the thread: its connection, opened again when the window's was
    // opened anew (a re-keying) since it was last opened.
    Database& store(const QString& path, const CatalogueKey& key, quint64 generation);
    // On the thread: the connection as last opened.
    Database& store() { return *store_; }

private:
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<Database> store_;
    QObject* side_ = nullptr;
    quint64 opened_ = 0;
    bool stopped_ = false;
};
