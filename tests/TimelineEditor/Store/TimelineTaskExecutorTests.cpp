/*
 * Checks how background work and store-thread continuations are ordered, handed over and finished.
 * The manual executor runs its queues when the test says so, which makes each step countable. The
 * worker executor runs work on a thread of its own and hands continuations to the function it was
 * built with, so the tests supply either a queue that the test thread drains or a function that
 * drops them. Data shared with the worker is guarded by a mutex or an atomic, or is handed over
 * through that queue.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

namespace vexelo {
namespace {

TEST(ManualTaskExecutorTests, RunsEachQueueInOrderWhenTold) {
    ManualTaskExecutor executor;
    std::vector<std::string> ran;
    executor.runInBackground([&] {
        ran.push_back("work 1");
        executor.runOnStoreThread([&] { ran.push_back("back 1"); });
    });
    executor.runInBackground([&] { ran.push_back("work 2"); });
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(executor.pendingBackgroundWork(), 2u);

    // No background work has run yet, so there is no continuation to run and the count is 0. The
    // next call runs both pieces of work, which leaves "back 1" waiting behind them.
    EXPECT_EQ(executor.runStoreThreadWork(), 0u);
    EXPECT_EQ(executor.runBackgroundWork(), 2u);
    EXPECT_EQ(executor.pendingStoreThreadWork(), 1u);
    executor.runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"work 1", "work 2", "back 1"}));
}

// A store thread of the test's own: continuations queue up until the test runs them.
struct StoreThreadQueue {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<std::function<void()>> queue;

    void post(std::function<void()> continuation) {
        {
            std::lock_guard lock(mutex);
            queue.push_back(std::move(continuation));
        }
        arrived.notify_one();
    }
    // Waits for the next continuation and runs it here.
    void runNext() {
        std::unique_lock lock(mutex);
        arrived.wait(lock, [&] { return !queue.empty(); });
        auto next = std::move(queue.front());
        queue.pop_front();
        // The continuation runs unlocked, so it could post again without deadlocking on this
        // non-recursive mutex.
        lock.unlock();
        next();
    }
};

TEST(WorkerThreadTaskExecutorTests, WorkRunsOnAQuieterThreadAndComesBackThroughThePost) {
    StoreThreadQueue store;
    const std::thread::id storeThread = std::this_thread::get_id();
    // Plain variables are enough: the worker writes them before it posts a continuation, and the
    // test reads them after taking the last one through the queue's mutex.
    std::thread::id workerThread;
    int workerNice = 0;
    std::vector<int> results;
    {
        WorkerThreadTaskExecutor executor(
            [&](std::function<void()> c) { store.post(std::move(c)); });
        for (int i = 0; i < 3; ++i) {
            executor.runInBackground([&, i] {
                workerThread = std::this_thread::get_id();
                errno = 0;
                // Linux keeps a nice value for each thread, so the kernel's thread id is needed to
                // ask about the worker itself.
                workerNice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
                executor.runOnStoreThread([&, i] {
                    EXPECT_EQ(std::this_thread::get_id(), storeThread);
                    results.push_back(i);
                });
            });
        }
        for (int i = 0; i < 3; ++i) store.runNext();
    }
    EXPECT_EQ(results, (std::vector<int>{0, 1, 2}));
    EXPECT_NE(workerThread, storeThread);
    EXPECT_GE(workerNice, 10);
}

TEST(WorkerThreadTaskExecutorTests, QueuedWorkIsFinishedBeforeTheExecutorGoes) {
    std::atomic<int> done = 0;
    {
        WorkerThreadTaskExecutor executor([](std::function<void()>) {});
        for (int i = 0; i < 50; ++i) executor.runInBackground([&] { ++done; });
    }
    // The work takes no part in any wait, so a count of 50 shows that the closing brace above held
    // until the whole queue had run.
    EXPECT_EQ(done, 50);
    EXPECT_THROW(WorkerThreadTaskExecutor(nullptr), std::invalid_argument);
}

}  // namespace
}  // namespace vexelo

namespace vexelo {
namespace {

TEST(WorkerThreadTaskExecutorTests, TheLastOwnerMayLetGoFromInsideTheWork) {
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, done = false;
    auto executor = std::make_shared<WorkerThreadTaskExecutor>([](std::function<void()>) {});
    std::weak_ptr<WorkerThreadTaskExecutor> weak = executor;
    // The work holds a weak reference, so queueing it does not keep the executor alive. Its other
    // captures are references to locals, which is why the test waits for done before it returns.
    executor->runInBackground([&, weak] {
        std::shared_ptr<WorkerThreadTaskExecutor> held = weak.lock();
        {
            std::lock_guard lock(mutex);
            locked = true;
        }
        changed.notify_all();
        // Once the owner has let go, this is the last reference: the executor ends here, on
        // its own worker thread.
        while (weak.use_count() > 1) std::this_thread::yield();
        held.reset();
        std::lock_guard lock(mutex);
        done = true;
        // Notifying with the lock held keeps the test from waking, returning and destroying the
        // condition variable during this call.
        changed.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        // The owner lets go after the work holds its own reference; otherwise the executor could
        // end on this thread instead.
        changed.wait(lock, [&] { return locked; });
    }
    executor.reset();
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return done; });
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace vexelo
