#pragma once

// The assistant's timing on the GUI thread: the loading reply's rotating text and the focus that
// follows a chosen tool a turn later. Behind an interface so that tests step time by hand.

#include <chrono>
#include <functional>
#include <memory>

#include "Vexelo/Editor/Assistant/TimelineAssistantState.h"

namespace vexelo {

class TimelineAssistantTimers {
public:
    virtual ~TimelineAssistantTimers() = default;
    // Calls `tick` every `interval` on this thread until the task is cancelled.
    virtual std::shared_ptr<TimelineAssistantTask> repeat(std::chrono::milliseconds interval,
                                                          std::function<void()> tick) = 0;
    // Calls `work` once on this thread's event loop, after the caller has returned.
    virtual void post(std::function<void()> work) = 0;
};

// Qt timers on the thread's event loop.
std::shared_ptr<TimelineAssistantTimers> makeQtAssistantTimers();

}  // namespace vexelo
