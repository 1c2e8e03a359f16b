#pragma once

// The repeating timer autosave runs on. The editor window gives the store one backed by the GUI
// event loop; tests and window-less sessions drive a ManualAutosaveScheduler, whose clock only
// moves when told to.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace vexelo {

class TimelineAutosaveScheduler {
public:
    using TimerID = std::uint64_t;

    virtual ~TimelineAutosaveScheduler() = default;

    // Calls `tick` every `interval` seconds until the timer is cancelled. Ticks run on the thread
    // that owns the store and never inside one of its operations, so a save never overlaps an
    // edit. Ids are never reused.
    virtual TimerID scheduleRepeating(double interval, std::function<void()> tick) = 0;
    // After this the timer's tick is not called again. An unknown or cancelled id is ignored.
    virtual void cancel(TimerID timer) = 0;
};

// A scheduler on a clock that stands still until `advance` moves it.
class ManualAutosaveScheduler final : public TimelineAutosaveScheduler {
public:
    // Throws std::invalid_argument unless the interval is finite and above 0: such a timer
    // would be due forever.
    TimerID scheduleRepeating(double interval, std::function<void()> tick) override;
    void cancel(TimerID timer) override;

    // Moves the clock on by `seconds`, running each tick that falls due on the way, in time
    // order (timers due at the same moment in the order they were scheduled).
    void advance(double seconds);

    double now() const { return m_now; }
    bool isActive(TimerID timer) const;
    std::size_t activeTimerCount() const { return m_timers.size(); }

private:
    struct Timer {
        TimerID id = 0;
        double interval = 0;
        double due = 0;
        std::function<void()> tick;
    };

    std::vector<Timer> m_timers;
    double m_now = 0;
    TimerID m_nextID = 1;
};

}  // namespace vexelo
