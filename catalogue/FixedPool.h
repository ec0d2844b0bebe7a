#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A fixed number of threads, started as they are first needed, that run what
// they are given in order. What it runs must hold nothing of its giver that
// may go first: a task that does not end within the allowance when the pool
// stops is left to end on its own thread.
class FixedPool {
public:
    explicit FixedPool(int threads);
    // stop() with no allowance beyond what has ended already.
    ~FixedPool();
    FixedPool(const FixedPool&) = delete;
    FixedPool& operator=(const FixedPool&) = delete;

    int size() const { return size_; }
    // Runs task on the first free thread. False once the pool is stopping;
    // throws std::system_error when no thread can be started.
    // A task must not throw.
    bool run(std::function<void()> task);
    // Drops what has not started yet.
    void cancel();
    // Drops what has not started, waits up to allowance for what runs, and
    // lets the rest end on their own. Once; later calls do nothing.
    void stop(std::chrono::milliseconds allowance);
    // Threads started so far (tests).
    int started() const { return int(threads_.size()); }

private:
    struct Shared;
    static void serve(const std::shared_ptr<Shared>& shared);
    const int size_;
    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
};
