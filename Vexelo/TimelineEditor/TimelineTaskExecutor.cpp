/*
 * Implements the manual executor as two queues behind one mutex: queueing only stores the work,
 * and it runs on whichever thread calls one of the run methods.
 */
#include "Vexelo/TimelineEditor/TimelineTaskExecutor.h"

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
            std::lock_guard lock(m_mutex);
            if (queue.empty()) return ran;
            next = std::move(queue.front());
            queue.pop_front();
        }
        // Runs with the mutex released, because the work may queue more work and locking the same
        // std::mutex again would deadlock.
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
    // The sum runs both queues in each round, in no guaranteed order. A round in which neither ran
    // anything ends the loop.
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

}  // namespace vexelo
