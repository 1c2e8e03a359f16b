/*
 * Guards the item queue and its two flags with one mutex and announces their changes through one
 * condition variable, on which the worker waits for work or a stop and waitUntilIdle waits for an
 * empty, resting queue.
 */
#include "Vexelo/VexelMCP/Server/SerialWorkQueue.h"

namespace vexelo {

SerialWorkQueue::SerialWorkQueue() : m_thread([this] { run(); }) {}

SerialWorkQueue::~SerialWorkQueue() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
        m_items.clear();
    }
    m_changed.notify_all();
    m_thread.join();
}

void SerialWorkQueue::submit(std::function<void()> work) {
    {
        std::lock_guard guard(m_lock);
        m_items.push_back(std::move(work));
    }
    m_changed.notify_all();
}

void SerialWorkQueue::waitUntilIdle() {
    std::unique_lock guard(m_lock);
    m_changed.wait(guard, [&] { return m_items.empty() && !m_running; });
}

void SerialWorkQueue::run() {
    std::unique_lock guard(m_lock);
    for (;;) {
        m_changed.wait(guard, [&] { return m_stopping || !m_items.empty(); });
        if (m_stopping) return;
        std::function<void()> work = std::move(m_items.front());
        m_items.pop_front();
        m_running = true;
        // The lock is released while the item runs, so the item may itself call submit without
        // deadlocking.
        guard.unlock();
        work();
        guard.lock();
        m_running = false;
        m_changed.notify_all();
    }
}

}  // namespace vexelo
