/*
 * Gives each scheduled callback its own QTimer, kept in a map under the ID that cancelling takes.
 */
#include "Vexelo/Editor/Window/EditorAutosaveTimer.h"

#include <QTimer>
#include <cmath>

namespace vexelo {

EditorAutosaveTimer::EditorAutosaveTimer(QObject* parent) : QObject(parent) {}

EditorAutosaveTimer::~EditorAutosaveTimer() = default;

TimelineAutosaveScheduler::TimerID EditorAutosaveTimer::scheduleRepeating(
    double interval, std::function<void()> tick) {
    const TimerID id = m_nextID++;
    auto* timer = new QTimer(this);
    // Seconds become whole milliseconds, at least 1: an interval of 0 would otherwise fire on
    // every pass of the event loop.
    timer->setInterval(static_cast<int>(std::lround(std::max(interval, 0.001) * 1000)));
    // Queued through the event loop, so a tick never runs inside a store operation.
    QObject::connect(timer, &QTimer::timeout, this, [tick = std::move(tick)] { tick(); });
    timer->start();
    m_timers[id] = timer;
    return id;
}

void EditorAutosaveTimer::cancel(TimerID timer) {
    const auto found = m_timers.find(timer);
    if (found == m_timers.end()) return;
    found->second->stop();
    // Deferred deletion lets a tick cancel its own timer, which is still emitting at that moment.
    found->second->deleteLater();
    m_timers.erase(found);
}

}  // namespace vexelo
