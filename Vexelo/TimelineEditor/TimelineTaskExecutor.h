#pragma once

// Where the store's background work runs and how its results come back. Work handed to
// runInBackground runs away from the store's thread at utility priority and must not touch the
// store; it hands its result back with runOnStoreThread, which runs the continuation on the
// store's thread, never inside one of its operations. The editor window backs this with its
// event loop and a thread pool; tests and window-less sessions use ManualTaskExecutor.

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace vexelo {

class TimelineTaskExecutor {
public:
    virtual ~TimelineTaskExecutor() = default;
    // May be called from any thread.
    virtual void runInBackground(std::function<void()> work) = 0;
    // May be called from any thread.
    virtual void runOnStoreThread(std::function<void()> continuation) = 0;
};

// Queues both kinds of work until its owner runs them, in the order they were queued.
class ManualTaskExecutor final : public TimelineTaskExecutor {
public:
    void runInBackground(std::function<void()> work) override;
    void runOnStoreThread(std::function<void()> continuation) override;

    // Each runs what is queued at the call and what that queues of its own kind, and returns
    // how many it ran.
    std::size_t runBackgroundWork();
    std::size_t runStoreThreadWork();
    // Alternates the two until both queues are empty.
    void runUntilIdle();

    std::size_t pendingBackgroundWork() const;
    std::size_t pendingStoreThreadWork() const;

private:
    std::size_t runQueue(std::deque<std::function<void()>>& queue);

    mutable std::mutex m_mutex;
    std::deque<std::function<void()>> m_background;
    std::deque<std::function<void()>> m_storeThread;
};

}  // namespace vexelo
