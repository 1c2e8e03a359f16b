/*
 * Runs tasks one by one on a worker thread that shares ownership of the mutex, task list and
 * closing flag with the queue object. Callers append under the mutex and wake the worker, which
 * takes from the front.
 */
#include "Vexelo/Capture/Devices/SerialDispatchQueue.h"

#include <pthread.h>

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

namespace vexelo {

struct SerialDispatchQueue::State {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    bool closing = false;
    std::thread thread;
};

namespace {
// Set once by each worker to its own state, so comparing addresses tells which queue a thread
// belongs to.
thread_local const void* currentQueueState = nullptr;
}

SerialDispatchQueue::SerialDispatchQueue(std::string label)
    : m_label(std::move(label)), m_state(std::make_shared<State>()) {
    // The worker keeps the state alive, so a queue released on its own thread can still finish.
    m_state->thread = std::thread([state = m_state, name = m_label.substr(0, 15)] {
        pthread_setname_np(pthread_self(), name.c_str());
        currentQueueState = state.get();
        for (;;) {
            std::function<void()> task;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->closing || !state->tasks.empty(); });
                // An empty list here means closing is set, so tasks queued before the destructor
                // still run.
                if (state->tasks.empty()) return;
                task = std::move(state->tasks.front());
                state->tasks.pop_front();
            }
            // Called with the mutex released, so a task can itself call async on this queue.
            task();
        }
    });
}

SerialDispatchQueue::~SerialDispatchQueue() {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->closing = true;
    }
    m_state->wake.notify_all();
    if (isCurrent())
        m_state->thread.detach();
    else
        m_state->thread.join();
}

void SerialDispatchQueue::async(std::function<void()> task) {
    {
        std::lock_guard lock(m_state->mutex);
        m_state->tasks.push_back(std::move(task));
    }
    m_state->wake.notify_one();
}

void SerialDispatchQueue::sync(const std::function<void()>& task) {
    // Queueing and waiting here would block the only thread able to run the task.
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    async([&] {
        task();
        done.set_value();
    });
    done.get_future().wait();
}

bool SerialDispatchQueue::isCurrent() const {
    return currentQueueState == m_state.get();
}

}  // namespace vexelo
