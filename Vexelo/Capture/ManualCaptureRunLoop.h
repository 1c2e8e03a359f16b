#pragma once

// A run loop whose clocks stand still until `advance` moves them; timers and posted tasks run
// only inside `advance` and `runPosted`.

#include <deque>
#include <vector>

#include "Vexelo/Capture/CaptureRunLoop.h"

namespace vexelo {

class ManualCaptureRunLoop final : public CaptureRunLoop {
public:
    explicit ManualCaptureRunLoop(Date start = Date{700000000.0}, HostTime hostStart = HostTime{});

    HostTime hostTime() const override { return m_hostTime; }
    Date now() const override;

    // Throws std::invalid_argument unless the interval is finite and above 0.
    TimerID scheduleTimer(double interval, bool repeats, std::function<void()> fire) override;
    void invalidate(TimerID timer) override;
    bool isValid(TimerID timer) const override;
    void post(std::function<void()> task) override;

    // Moves both clocks on by `seconds` (rounded to the nanosecond), running on the way every
    // timer that falls due, in time order, and the tasks posted so far and by those timers.
    void advance(double seconds);
    // Runs the posted tasks, including those they post, without moving the clocks.
    void runPosted();

    std::size_t activeTimerCount() const { return m_timers.size(); }
    std::size_t postedTaskCount() const { return m_posted.size(); }

private:
    struct Timer {
        TimerID id = 0;
        std::int64_t interval = 0;
        std::int64_t due = 0;
        bool repeats = false;
        std::function<void()> fire;
    };

    std::vector<Timer> m_timers;
    std::deque<std::function<void()>> m_posted;
    Date m_start;
    HostTime m_hostStart;
    HostTime m_hostTime;
    TimerID m_nextID = 1;
};

}  // namespace vexelo
