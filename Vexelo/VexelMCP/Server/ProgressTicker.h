#pragma once

// Calls a function at a steady interval on a thread of its own until it is destroyed: the
// progress notifications of a long tool call are sent from there while the call waits.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace vexelo {

class ProgressTicker {
public:
    ProgressTicker(std::chrono::milliseconds interval, std::function<void()> tick);
    // Waits for a tick under way, then stops.
    ~ProgressTicker();
    ProgressTicker(const ProgressTicker&) = delete;
    ProgressTicker& operator=(const ProgressTicker&) = delete;

private:
    std::mutex m_lock;
    std::condition_variable m_stop;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vexelo
