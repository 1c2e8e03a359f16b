#pragma once

// Where the preview's picture comes from. The editor's own source composes each frame with the
// export's frame drawing on a worker thread, latest request first; playback may feed another.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct TimelineProject;

struct PreviewFrameRequest {
    // Bumped by the caller whenever the project changes; a composer is reused within one.
    std::uint64_t projectRevision = 0;
    double time = 0;
    int width = 0;
    int height = 0;
};

struct PreviewFrame {
    PreviewFrameRequest request;
    // Empty when the frame could not be composed.
    PixelBuffer pixels;
    double composeMilliseconds = 0;
};

class PreviewFrameSource {
public:
    virtual ~PreviewFrameSource() = default;
    // Asks for the frame; `delivered` is called later, on any thread, once per request that is
    // not overtaken by a newer one.
    virtual void request(const TimelineProject& project, const PreviewFrameRequest& request) = 0;
    std::function<void(PreviewFrame)> delivered;
};

// Composes on one worker: a request made while another is drawn replaces any waiting one, so a
// scrub shows the latest time and never a queue of old ones.
class ComposedPreviewFrameSource final : public PreviewFrameSource {
public:
    ComposedPreviewFrameSource();
    // Waits for the frame being drawn.
    ~ComposedPreviewFrameSource() override;
    void request(const TimelineProject& project, const PreviewFrameRequest& request) override;

private:
    struct Pending;
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::unique_ptr<Pending> m_pending;
    bool m_stopping = false;
    std::thread m_worker;
};

}  // namespace vexelo
