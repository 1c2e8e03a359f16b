#pragma once

// Asks a preview frame source for one frame and waits for it: the benches time what a user waits
// for, the picture, not the request.

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>

#include "Vexelo/Editor/Preview/PreviewFrameSource.h"
#include "Vexelo/Model/TimelineProject.h"

namespace vexelo::bench {

class PreviewFrameWait {
public:
    explicit PreviewFrameWait(PreviewFrameSource& source) : m_source(source) {
        m_source.delivered = [this](PreviewFrame frame) {
            if (frame.pixels.isEmpty()) std::fprintf(stderr, "no picture\n");
            std::lock_guard lock(m_mutex);
            m_done = true;
            m_wake.notify_all();
        };
    }

    // The milliseconds from the request to the delivered frame.
    double ask(const TimelineProject& project, const PreviewFrameRequest& request) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(m_mutex);
            m_done = false;
        }
        m_source.request(project, request);
        std::unique_lock lock(m_mutex);
        m_wake.wait(lock, [&] { return m_done; });
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count();
    }

private:
    PreviewFrameSource& m_source;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
};

}  // namespace vexelo::bench
