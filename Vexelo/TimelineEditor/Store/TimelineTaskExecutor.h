#pragma once

// Where the store's background work runs and how its results come back. Work handed to
// runInBackground runs away from the store's thread at utility priority and must not touch the
// store; it hands its result back with runOnStoreThread, which runs the continuation on the
// store's thread, never inside one of its operations. WorkerThreadTaskExecutor runs the work on a
// thread of its own and hands continuations to the owner's event loop; tests drive a
// ManualTaskExecutor.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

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

// One worker thread at low priority, working through the background work in order.
// Continuations go to `postToStoreThread`, which must run them on the store's thread (the GUI
// event loop's queued call, for instance). The destructor finishes the work already queued.
class WorkerThreadTaskExecutor final : public TimelineTaskExecutor {
public:
    explicit WorkerThreadTaskExecutor(std::function<void(std::function<void()>)> postToStoreThread);
    ~WorkerThreadTaskExecutor() override;

    WorkerThreadTaskExecutor(const WorkerThreadTaskExecutor&) = delete;
    WorkerThreadTaskExecutor& operator=(const WorkerThreadTaskExecutor&) = delete;

    void runInBackground(std::function<void()> work) override;
    void runOnStoreThread(std::function<void()> continuation) override;

private:
    // Shared with the worker thread, which may outlive this object: when the last owner lets go
    // from inside a piece of work, the thread is left to finish on its own.
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> work;
        bool stopping = false;
    };
    static void workerLoop(Queue& queue);

    std::function<void(std::function<void()>)> m_postToStoreThread;
    std::shared_ptr<Queue> m_queue = std::make_shared<Queue>();
    std::thread m_worker;
};

}  // namespace vexelo
