#pragma once

// One worker thread that runs submitted work items one at a time, in the order submitted.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vexelo {

class SerialWorkQueue {
public:
    SerialWorkQueue();
    // Items not yet started are dropped; the one running is waited for.
    ~SerialWorkQueue();
    SerialWorkQueue(const SerialWorkQueue&) = delete;
    SerialWorkQueue& operator=(const SerialWorkQueue&) = delete;

    void submit(std::function<void()> work);
    // Returns once every item submitted so far has run.
    void waitUntilIdle();

private:
    void run();

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_items;
    bool m_running = false;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vexelo
