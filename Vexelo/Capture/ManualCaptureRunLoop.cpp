#include "Vexelo/Capture/ManualCaptureRunLoop.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace vexelo {

ManualCaptureRunLoop::ManualCaptureRunLoop(Date start, HostTime hostStart)
    : m_start(start), m_hostStart(hostStart), m_hostTime(hostStart) {}

Date ManualCaptureRunLoop::now() const {
    return Date{m_start.timeIntervalSinceReferenceDate + (m_hostTime - m_hostStart).seconds()};
}

CaptureRunLoop::TimerID ManualCaptureRunLoop::scheduleTimer(double interval, bool repeats,
                                                            std::function<void()> fire) {
    const auto step = HostTime::fromSeconds(std::isfinite(interval) ? interval : 0).nanoseconds;
    if (!std::isfinite(interval) || step <= 0)
        throw std::invalid_argument("A timer needs a finite interval above 0.");
    const TimerID id = m_nextID++;
    m_timers.push_back(Timer{id, step, m_hostTime.nanoseconds + step, repeats, std::move(fire)});
    return id;
}

void ManualCaptureRunLoop::invalidate(TimerID timer) {
    std::erase_if(m_timers, [&](const Timer& t) { return t.id == timer; });
}

bool ManualCaptureRunLoop::isValid(TimerID timer) const {
    return std::any_of(m_timers.begin(), m_timers.end(),
                       [&](const Timer& t) { return t.id == timer; });
}

void ManualCaptureRunLoop::post(std::function<void()> task) {
    m_posted.push_back(std::move(task));
}

void ManualCaptureRunLoop::runPosted() {
    while (!m_posted.empty()) {
        auto task = std::move(m_posted.front());
        m_posted.pop_front();
        task();
    }
}

void ManualCaptureRunLoop::advance(double seconds) {
    runPosted();
    const std::int64_t target = m_hostTime.nanoseconds + HostTime::fromSeconds(seconds).nanoseconds;
    for (;;) {
        // The earliest due timer; among equals the one scheduled first.
        auto next = m_timers.end();
        for (auto it = m_timers.begin(); it != m_timers.end(); ++it)
            if (it->due <= target && (next == m_timers.end() || it->due < next->due ||
                                      (it->due == next->due && it->id < next->id)))
                next = it;
        if (next == m_timers.end()) break;

        m_hostTime.nanoseconds = next->due;
        auto fire = next->fire;
        if (next->repeats)
            next->due += next->interval;
        else
            m_timers.erase(next);
        fire();
        runPosted();
    }
    m_hostTime.nanoseconds = std::max(m_hostTime.nanoseconds, target);
    runPosted();
}

}  // namespace vexelo
