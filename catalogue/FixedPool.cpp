/*
 * Runs tasks in the order given, on threads started as they are needed up to a fixed number. The
 * pool and its threads meet only in the shared part, under its one mutex: run() queues, serve()
 * takes and runs, stop() ends it for good.
 */
#include "catalogue/FixedPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

struct FixedPool::Shared {
    std::mutex mutex;
    std::condition_variable given; // a task waits, or the pool stops
    std::condition_variable ended; // a thread has ended
    std::deque<std::function<void()>> tasks;
    int idle = 0;
    int alive = 0;
    bool stopping = false;
};

FixedPool::FixedPool(int threads)
    : size_(std::max(1, threads)), shared_(std::make_shared<Shared>()) {
    threads_.reserve(std::size_t(size_));
}

FixedPool::~FixedPool() {
    stop(std::chrono::milliseconds(0));
}

bool FixedPool::run(std::function<void()> task) {
    std::unique_lock lock(shared_->mutex);
    if (shared_->stopping)
        return false;
    // A woken thread counts as idle until it holds the mutex, so waiting tasks are set against
    // idle threads. With one idle and one task waiting, that thread is spoken for and another
    // starts; with two idle, none does.
    const bool start = shared_->idle <= int(shared_->tasks.size()) && started() < size_;
    shared_->tasks.push_back(std::move(task));
    if (start) {
        try {
            // Each thread holds the shared part alone: it may outlive the pool.
            threads_.emplace_back([shared = shared_] { serve(shared); });
        } catch (...) {
            // The lock was held throughout, so the last task is still the one just added.
            shared_->tasks.pop_back();
            throw;
        }
        // The new thread needs the mutex first, so it cannot count itself out before it is counted
        // in.
        ++shared_->alive;
        return true;
    }
    lock.unlock();
    shared_->given.notify_one();
    return true;
}

void FixedPool::cancel() {
    const std::lock_guard lock(shared_->mutex);
    shared_->tasks.clear();
}

void FixedPool::stop(std::chrono::milliseconds allowance) {
    std::deque<std::function<void()>> dropped;
    {
        std::unique_lock lock(shared_->mutex);
        if (shared_->stopping && threads_.empty())
            return;
        shared_->stopping = true;
        dropped.swap(shared_->tasks);
        shared_->given.notify_all();
        // A running task is not interrupted. If one outlasts the allowance, all threads are
        // detached and that task runs on, so what it uses must not depend on the pool's life.
        shared_->ended.wait_for(lock, allowance, [this] { return shared_->alive == 0; });
        const bool allEnded = shared_->alive == 0;
        lock.unlock();
        for (std::thread& thread : threads_) {
            if (allEnded)
                thread.join();
            else
                thread.detach();
        }
    }
    threads_.clear();
    // What never ran goes here, outside the lock (it may hold a promise).
    dropped.clear();
}

void FixedPool::serve(const std::shared_ptr<Shared>& shared) {
    std::unique_lock lock(shared->mutex);
    for (;;) {
        ++shared->idle;
        shared->given.wait(lock, [&] { return shared->stopping || !shared->tasks.empty(); });
        --shared->idle;
        if (shared->stopping)
            break;
        std::function<void()> task = std::move(shared->tasks.front());
        shared->tasks.pop_front();
        lock.unlock();
        // A task must not throw: nothing catches it here, and the program would end.
        task();
        // Destroyed before the lock is taken again, so that what it held may call the pool as it
        // goes.
        task = nullptr;
        lock.lock();
    }
    --shared->alive;
    shared->ended.notify_all();
}
