/*
 * Holds queued callables until they are run, either by hand or on one worker thread. Both
 * executors take a callable out under a mutex and call it with the mutex released, so running work
 * may queue more. The manual one keeps background work and continuations in separate queues; the
 * worker one queues background work alone and passes continuations straight to the function given
 * at construction.
 */
#include "Vexelo/TimelineEditor/Store/TimelineTaskExecutor.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

namespace vexelo {

void ManualTaskExecutor::runInBackground(std::function<void()> work) {
    std::lock_guard lock(m_mutex);
    m_background.push_back(std::move(work));
}

void ManualTaskExecutor::runOnStoreThread(std::function<void()> continuation) {
    std::lock_guard lock(m_mutex);
    m_storeThread.push_back(std::move(continuation));
}

std::size_t ManualTaskExecutor::runQueue(std::deque<std::function<void()>>& queue) {
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> next;
        {
            // The lock ends with this block, before the call below: the mutex is not recursive, so
            // work that queues more would deadlock if it were still held.
            std::lock_guard lock(m_mutex);
            if (queue.empty()) return ran;
            next = std::move(queue.front());
            queue.pop_front();
        }
        next();
        ++ran;
    }
}

std::size_t ManualTaskExecutor::runBackgroundWork() {
    return runQueue(m_background);
}

std::size_t ManualTaskExecutor::runStoreThreadWork() {
    return runQueue(m_storeThread);
}

void ManualTaskExecutor::runUntilIdle() {
    // Both operands of + are evaluated, so each round runs both queues, and the loop ends after a
    // round in which neither ran anything.
    while (runBackgroundWork() + runStoreThreadWork() > 0) {
    }
}

std::size_t ManualTaskExecutor::pendingBackgroundWork() const {
    std::lock_guard lock(m_mutex);
    return m_background.size();
}

std::size_t ManualTaskExecutor::pendingStoreThreadWork() const {
    std::lock_guard lock(m_mutex);
    return m_storeThread.size();
}

WorkerThreadTaskExecutor::WorkerThreadTaskExecutor(
    std::function<void(std::function<void()>)> postToStoreThread)
    : m_postToStoreThread(std::move(postToStoreThread)) {
    if (!m_postToStoreThread)
        throw std::invalid_argument("A worker thread needs a way back to the store's thread.");
    // The thread holds its own reference to the queue and not `this`, so the queue survives a
    // detach in the destructor.
    m_worker = std::thread([queue = m_queue] { workerLoop(*queue); });
}

WorkerThreadTaskExecutor::~WorkerThreadTaskExecutor() {
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->stopping = true;
    }
    m_queue->wake.notify_one();
    // A thread cannot join itself.
    if (std::this_thread::get_id() == m_worker.get_id())
        m_worker.detach();
    else
        m_worker.join();
}

void WorkerThreadTaskExecutor::runInBackground(std::function<void()> work) {
    {
        std::lock_guard lock(m_queue->mutex);
        m_queue->work.push_back(std::move(work));
    }
    m_queue->wake.notify_one();
}

void WorkerThreadTaskExecutor::runOnStoreThread(std::function<void()> continuation) {
    m_postToStoreThread(std::move(continuation));
}

void WorkerThreadTaskExecutor::workerLoop(Queue& queue) {
    // Background work yields to the editor: a nice value of at least 10 for this thread only
    // (Linux keeps one per thread). Failing to lower it changes nothing else.
    const auto thread = static_cast<id_t>(::syscall(SYS_gettid));
    // -1 is also a real nice value, so only errno, cleared first, tells a failed getpriority from
    // a result.
    errno = 0;
    const int current = ::getpriority(PRIO_PROCESS, thread);
    if (errno == 0 && current < 10) ::setpriority(PRIO_PROCESS, thread, 10);
    for (;;) {
        std::function<void()> next;
        {
            std::unique_lock lock(queue.mutex);
            queue.wake.wait(lock, [&] { return queue.stopping || !queue.work.empty(); });
            // The wait has ended, so an empty queue here means stopping; work still queued runs
            // before the thread leaves.
            if (queue.work.empty()) return;
            next = std::move(queue.work.front());
            queue.work.pop_front();
        }
        next();
    }
}

}  // namespace vexelo
