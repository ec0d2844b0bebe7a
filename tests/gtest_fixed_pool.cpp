// The fixed pool the thumbnails are made on.
#include "catalogue/FixedPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// A gate the tasks wait at until the test opens it.
struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
    }
    void release() {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};

void WaitFor(const std::atomic<bool>& flag) {
    for (int i = 0; i < 1000 && !flag; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(flag);
}

} // namespace

// Never more threads than its size, however many tasks wait; every task runs.
TEST(FixedPool, RunsEveryTaskOnAtMostItsThreads) {
    FixedPool pool(3);
    auto gate = std::make_shared<Gate>();
    auto running = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    auto done = std::make_shared<std::atomic<int>>(0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(pool.run([=] {
            const int now = ++*running;
            for (int seen = *most; now > seen && !most->compare_exchange_weak(seen, now);)
                ;
            gate->wait();
            --*running;
            ++*done;
        }));
    EXPECT_EQ(pool.started(), 3);
    gate->release();
    for (int i = 0; i < 1000 && *done < 20; ++i)
        std::this_thread::sleep_for(10ms);
    pool.stop(10s);
    EXPECT_EQ(*done, 20);
    EXPECT_LE(*most, 3);
}

// Stopping drops what has not started, waits for what runs within the
// allowance, and leaves a task that runs past it to end on its own.
TEST(FixedPool, StopDropsWaitingTasksAndLeavesAStuckOneBehind) {
    auto gate = std::make_shared<Gate>();
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto dropped = std::make_shared<int>(0);
    {
        FixedPool pool(1);
        auto begun = std::make_shared<std::atomic<bool>>(false);
        ASSERT_TRUE(pool.run([=] {
            *begun = true;
            gate->wait();
            ++*ran;
        }));
        WaitFor(*begun);
        // Held only by the waiting task: freed when it is dropped.
        ASSERT_TRUE(pool.run([=, keep = dropped] { ++*ran; }));
        const auto before = std::chrono::steady_clock::now();
        pool.stop(200ms);
        const auto waited = std::chrono::steady_clock::now() - before;
        EXPECT_GE(waited, 200ms);
        EXPECT_EQ(dropped.use_count(), 1);
        EXPECT_FALSE(pool.run([] {}));
    }
    // The pool is gone; its stuck task still ends, on its own thread.
    gate->release();
    for (int i = 0; i < 500 && *ran == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(*ran, 1);
}

// cancel() drops only what waits: a task that runs finishes.
TEST(FixedPool, CancelDropsOnlyWhatWaits) {
    FixedPool pool(1);
    auto gate = std::make_shared<Gate>();
    auto ran = std::make_shared<std::atomic<int>>(0);
    auto begun = std::make_shared<std::atomic<bool>>(false);
    ASSERT_TRUE(pool.run([=] {
        *begun = true;
        gate->wait();
        ++*ran;
    }));
    WaitFor(*begun);
    ASSERT_TRUE(pool.run([=] { *ran += 10; }));
    pool.cancel();
    gate->release();
    pool.stop(10s);
    EXPECT_EQ(*ran, 1);
}
