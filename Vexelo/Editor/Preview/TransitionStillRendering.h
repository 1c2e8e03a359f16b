#pragma once

// Making the still of the other clip away from the GUI thread, with the export's own still rule,
// and the workers it runs on.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Vexelo/Rendering/Frames/PixelBuffer.h"

namespace vexelo {

struct ClipTransitionPreviewRequest;
struct TimelineProject;

struct ClipTransitionStillResult {
    enum class Outcome {
        // The media could not be opened or decoded.
        failed,
        // The decode gave no frame.
        noFrame,
        made,
    };
    Outcome outcome = Outcome::failed;
    PixelBuffer pixels;
};

// The frame the request names at its render size, read at `frameRate`, with what the frame at
// the request's timeline time hides burnt in, as the export's still of that clip. Nothing
// throws.
ClipTransitionStillResult renderClipTransitionStill(const TimelineProject& project,
                                                    const ClipTransitionPreviewRequest& request,
                                                    std::int32_t frameRate);

// A few threads that run still renders. A render waiting for a thread when a newer one comes is
// dropped, as its result would be; renders that have started finish, so an older one can finish
// after a newer one.
class TransitionStillWorkers {
public:
    explicit TransitionStillWorkers(int threads = 2);
    // Waits for the renders that have started; drops the waiting one.
    ~TransitionStillWorkers();
    TransitionStillWorkers(const TransitionStillWorkers&) = delete;
    TransitionStillWorkers& operator=(const TransitionStillWorkers&) = delete;

    void run(std::function<void()> render);

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::function<void()> m_waiting;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

}  // namespace vexelo
