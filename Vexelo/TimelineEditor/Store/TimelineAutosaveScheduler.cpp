/*
 * Runs timers on a clock moved by hand: scheduling makes a timer due one interval from now, and
 * advance keeps picking the earliest one, moves the clock to it, re-arms it and calls its tick
 * until none is due by the target time.
 */
#include "Vexelo/TimelineEditor/Store/TimelineAutosaveScheduler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vexelo {

ManualAutosaveScheduler::TimerID ManualAutosaveScheduler::scheduleRepeating(
    double interval, std::function<void()> tick) {
    if (!std::isfinite(interval) || interval <= 0)
        throw std::invalid_argument("A repeating timer needs an interval above 0 seconds.");
    const TimerID id = m_nextID++;
    m_timers.push_back({id, interval, m_now + interval, std::move(tick)});
    return id;
}

void ManualAutosaveScheduler::cancel(TimerID timer) {
    erase_if(m_timers, [&](const Timer& t) { return t.id == timer; });
}

bool ManualAutosaveScheduler::isActive(TimerID timer) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.id == timer; });
}

// With one timer of 2 s scheduled at 0, advance(5) ticks at 2 and 4 and leaves the clock at 5 and
// the timer due at 6.
void ManualAutosaveScheduler::advance(double seconds) {
    const double until = m_now + std::max(0.0, seconds);
    for (;;) {
        // Ids grow with scheduling order, so the lowest id wins a tie.
        auto next =
            std::min_element(m_timers.begin(), m_timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
        if (next == m_timers.end() || next->due > until) break;
        m_now = next->due;
        // Re-armed ahead of the tick, since `next` may no longer be valid after it.
        next->due += next->interval;
        // The tick may cancel or schedule timers, which moves the list.
        const std::function<void()> tick = next->tick;
        tick();
    }
    m_now = until;
}

}  // namespace vexelo
