/*
 * Runs one-shot callbacks on Qt timers kept in a map by id; an entry leaves the map when its timer
 * fires or is cancelled, whichever comes first.
 */
#include "Vexelo/Capture/Bridges/QtBridgeClock.h"

#include <time.h>

#include <algorithm>
#include <cmath>

namespace vexelo {

QtBridgeClock::QtBridgeClock() = default;

QtBridgeClock::~QtBridgeClock() {
    for (auto& [id, timer] : m_timers) delete timer;
}

Date QtBridgeClock::now() const {
    return Date::now();
}

double QtBridgeClock::monotonicSeconds() const {
    // Keeps counting while the machine sleeps, as a wait for an answer should.
    timespec ts{};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

BridgeClock::TimerID QtBridgeClock::scheduleAfter(double seconds, std::function<void()> fire) {
    const TimerID id = m_next++;
    auto* timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // A delay that is not finite becomes 0. The cap of 2.0e9 ms stays below the int limit of
    // 2147483647, and 0.0004 s gives 0.4 ms, rounded up to 1.
    const double ms = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    timer->setInterval(static_cast<int>(std::ceil(ms)));
    QObject::connect(timer, &QTimer::timeout, &m_context, [this, id, fire = std::move(fire)] {
        auto it = m_timers.find(id);
        if (it == m_timers.end()) return;
        // The timer is still emitting its signal here, so it must not be deleted at once. Erasing
        // before `fire` lets the callback schedule or cancel freely.
        it->second->deleteLater();
        m_timers.erase(it);
        fire();
    });
    m_timers.emplace(id, timer);
    timer->start();
    return id;
}

void QtBridgeClock::cancel(TimerID id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    it->second->stop();
    it->second->deleteLater();
    m_timers.erase(it);
}

}  // namespace vexelo
