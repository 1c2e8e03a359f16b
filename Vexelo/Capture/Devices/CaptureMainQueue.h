#pragma once

// The main thread as the capture devices see it: statuses, levels and permission answers are
// handed to it asynchronously and run there in the order they were handed over.

#include <functional>

namespace vexelo {

class CaptureMainQueue {
public:
    virtual ~CaptureMainQueue() = default;
    // Runs `task` on the main thread after the current work, never inside the caller.
    virtual void async(std::function<void()> task) = 0;
    virtual bool isCurrent() const = 0;
};

// The Qt GUI thread's event loop (the thread of the QCoreApplication).
CaptureMainQueue& qtCaptureMainQueue();

}  // namespace vexelo
