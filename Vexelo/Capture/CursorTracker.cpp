/*
 * Turns pointer events and polls into two histories in time order, samples and clicks, and answers
 * questions about a past moment from them. Monitor callbacks carry no data: they post a step to
 * the run loop, and the step reads location, shape and clocks when it runs. `start` sets up the
 * monitors and the kind-poll timer, whose presence marks a running tracker for `notePointerSeen`.
 * New samples and clicks trim both histories to the same window. Callbacks hold the tracker weakly
 * through `m_self`, so one that arrives after its destruction does nothing to it.
 */
#include "Vexelo/Capture/CursorTracker.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

CursorTracker::CursorTracker(CaptureRunLoop& runLoop, PointerMonitorPlatform& platform)
    : m_runLoop(runLoop), m_platform(platform), m_self(std::make_shared<CursorTracker*>(this)) {}

CursorTracker::~CursorTracker() {
    // Dropped first, so that a callback arriving during the removals finds no tracker.
    m_self.reset();
    removeMonitorsAndTimers();
}

std::function<void()> CursorTracker::hop(void (CursorTracker::*step)()) {
    // The tracker is looked up inside the posted task, not before posting, because it may go away
    // in between. The run loop is held by reference and must outlive these callbacks.
    return [weak = std::weak_ptr<CursorTracker*>(m_self), step, &runLoop = m_runLoop] {
        runLoop.post([weak, step] {
            if (const auto self = weak.lock()) ((*self)->*step)();
        });
    };
}

void CursorTracker::removeMonitorsAndTimers() {
    for (auto [monitor, property] : {std::pair{&m_mouseMoveMonitor, Property::mouseMoveMonitor},
                                     std::pair{&m_mouseDownMonitor, Property::mouseDownMonitor},
                                     std::pair{&m_mouseUpMonitor, Property::mouseUpMonitor}}) {
        // The token is needed for the removal, so the field is cleared only afterwards; a second
        // call finds it empty and skips the platform.
        if (*monitor) m_platform.removeMonitor(**monitor);
        m_observers.assign(*monitor, std::nullopt, property);
    }
    if (m_clickAnimationTimer) m_runLoop.invalidate(*m_clickAnimationTimer);
    m_observers.assign(m_clickAnimationTimer, std::nullopt, Property::clickAnimationTimer);
    if (m_kindPollTimer) m_runLoop.invalidate(*m_kindPollTimer);
    m_observers.assign(m_kindPollTimer, std::nullopt, Property::kindPollTimer);
}

void CursorTracker::start() {
    // Without this, a second start with no stop between would lose the tokens of the earlier
    // monitors and leave them running.
    removeMonitorsAndTimers();
    m_observers.assign(m_position, m_platform.mouseLocation(), Property::position);
    m_observers.assign(m_lastActivityTime, std::nullopt, Property::lastActivityTime);
    m_observers.assign(m_currentKind, m_platform.currentSystemCursorKind(), Property::currentKind);
    if (!m_sampleHistory.empty()) {
        m_sampleHistory.clear();
        m_observers.notify(Property::sampleHistory);
    }
    if (!m_clickHistory.empty()) {
        m_clickHistory.clear();
        m_observers.notify(Property::clickHistory);
    }
    // Seeds the emptied history, so that a question asked before the first event has a sample to
    // answer it.
    recordSample(m_currentKind, m_runLoop.hostTime(), m_position);

    m_observers.assign(
        m_mouseMoveMonitor,
        m_platform.addGlobalMonitor(mouseMoveMask, hop(&CursorTracker::handleMouseMoved)),
        Property::mouseMoveMonitor);
    m_observers.assign(
        m_mouseDownMonitor,
        m_platform.addGlobalMonitor(mouseDownMask, hop(&CursorTracker::handleMouseDown)),
        Property::mouseDownMonitor);
    m_observers.assign(m_mouseUpMonitor,
                       m_platform.addGlobalMonitor(mouseUpMask, hop(&CursorTracker::handleMouseUp)),
                       Property::mouseUpMonitor);

    const auto poll = m_runLoop.scheduleTimer(kindPollInterval, true,
                                              [weak = std::weak_ptr<CursorTracker*>(m_self)] {
                                                  if (const auto self = weak.lock())
                                                      (*self)->pollCursorKind();
                                              });
    m_observers.assign(m_kindPollTimer, std::optional(poll), Property::kindPollTimer);
}

void CursorTracker::stop() {
    removeMonitorsAndTimers();
    // Once this is empty, `interpolatedSample` can give only the last known position and shape, so
    // past moments must be asked for before stopping.
    if (!m_sampleHistory.empty()) {
        m_sampleHistory.clear();
        m_observers.notify(Property::sampleHistory);
    }
    if (!m_clickHistory.empty()) {
        m_clickHistory.clear();
        m_observers.notify(Property::clickHistory);
    }
}

void CursorTracker::handleMouseMoved() {
    const CanvasPoint location = m_platform.mouseLocation();
    const SyntheticCursorKind kind = m_platform.currentSystemCursorKind();
    m_observers.assign(m_lastActivityTime, std::optional(m_runLoop.now()),
                       Property::lastActivityTime);
    recordSample(kind, m_runLoop.hostTime(), location);
}

void CursorTracker::handleMouseDown() {
    const CanvasPoint location = m_platform.mouseLocation();
    const SyntheticCursorKind kind = m_platform.currentSystemCursorKind();
    // Read once, so that the click and activity times of one press are equal.
    const Date now = m_runLoop.now();
    m_observers.assign(m_lastClickTime, std::optional(now), Property::lastClickTime);
    m_observers.assign(m_lastActivityTime, std::optional(now), Property::lastActivityTime);
    m_observers.assign(m_isClicking, true, Property::isClicking);
    recordSample(kind, m_runLoop.hostTime(), location);
    recordClick(m_runLoop.hostTime(), location);
    startClickAnimation();
}

void CursorTracker::handleMouseUp() {
    m_observers.assign(m_isClicking, false, Property::isClicking);
}

void CursorTracker::pollCursorKind() {
    const SyntheticCursorKind kind = m_platform.currentSystemCursorKind();
    // Catches a shape that changes under a resting pointer. The sample repeats the last known
    // position, and activity is not touched.
    if (kind != m_currentKind) recordSample(kind, m_runLoop.hostTime(), m_position);
}

void CursorTracker::notePointerSeen(HostTime hostTime, CanvasPoint position) {
    if (!m_kindPollTimer) return;
    // Half a pixel: what the history says there is the same place.
    const CanvasPoint known = interpolatedSample(hostTime).position;
    // With (100, 50) known, a sighting at (100.4, 50.4) is dropped and one at (100.5, 50) is kept.
    if (std::abs(known.x - position.x) < 0.5 && std::abs(known.y - position.y) < 0.5) return;
    m_observers.assign(m_lastActivityTime, std::optional(m_runLoop.now()),
                       Property::lastActivityTime);
    // A time equal to the newest sample's is appended too. Only an earlier one is inserted below,
    // which leaves `m_position` alone because a later position is already known.
    if (m_sampleHistory.empty() || !(hostTime < m_sampleHistory.back().hostTime)) {
        recordSample(m_currentKind, hostTime, position);
        return;
    }
    // A frame reaches the tracker later than the events of its moment.
    const auto at = std::upper_bound(
        m_sampleHistory.begin(), m_sampleHistory.end(), hostTime,
        [](HostTime t, const CursorTimedSample& sample) { return t < sample.hostTime; });
    // The platform tells only the present shape, so a past one is borrowed from the sample before,
    // or from the first sample when there is none before. Among samples at 1, 2 and 3 s, a
    // sighting at 2 s goes in after the one at 2 s and takes its shape.
    const SyntheticCursorKind kind = at == m_sampleHistory.begin() ? at->kind : std::prev(at)->kind;
    m_sampleHistory.insert(at, CursorTimedSample{hostTime, position, kind});
    m_observers.notify(Property::sampleHistory);
    // Measured from the newest sample, so a late sighting does not move the cutoff back; one
    // already older than the window is removed again at once.
    pruneHistory(m_sampleHistory.back().hostTime);
}

void CursorTracker::recordSample(SyntheticCursorKind kind, HostTime hostTime,
                                 CanvasPoint position) {
    m_observers.assign(m_position, position, Property::position);
    m_observers.assign(m_currentKind, kind, Property::currentKind);
    m_sampleHistory.push_back(CursorTimedSample{hostTime, position, kind});
    m_observers.notify(Property::sampleHistory);
    pruneHistory(hostTime);
}

void CursorTracker::recordClick(HostTime hostTime, CanvasPoint position) {
    m_observers.assign(m_lastClickPosition, position, Property::lastClickPosition);
    m_clickHistory.push_back(CursorClickSample{hostTime, position});
    m_observers.notify(Property::clickHistory);
    pruneHistory(hostTime);
}

void CursorTracker::pruneHistory(HostTime before) {
    // With `before` at 20 s the cutoff is 12 s: an entry at exactly 12 s stays, one at 11.9 s
    // goes.
    const HostTime cutoff = before - historyWindow;
    // Both histories are in time order, so the stale entries are a prefix.
    const auto prune = [&](auto& history, Property property) {
        const auto firstKept = std::find_if(history.begin(), history.end(),
                                            [&](const auto& e) { return !(e.hostTime < cutoff); });
        if (firstKept == history.begin()) return;
        history.erase(history.begin(), firstKept);
        m_observers.notify(property);
    };
    prune(m_sampleHistory, Property::sampleHistory);
    prune(m_clickHistory, Property::clickHistory);
}

void CursorTracker::startClickAnimation() {
    m_observers.assign(m_clickAnimationProgress, 1.0f, Property::clickAnimationProgress);
    // A press during a running animation starts it over at 1; the old timer must end, or two would
    // count down together.
    if (m_clickAnimationTimer) m_runLoop.invalidate(*m_clickAnimationTimer);
    // The id exists only once `scheduleTimer` returns, yet the callback needs it to end its own
    // timer, even when the tracker is gone. The shared cell is captured first and filled
    // afterwards.
    auto firing = std::make_shared<CaptureRunLoop::TimerID>(0);
    *firing = m_runLoop.scheduleTimer(
        clickAnimationInterval, true,
        [weak = std::weak_ptr<CursorTracker*>(m_self), firing, &runLoop = m_runLoop] {
            if (const auto self = weak.lock())
                (*self)->advanceClickAnimation(*firing);
            else
                runLoop.invalidate(*firing);
        });
    m_observers.assign(m_clickAnimationTimer, std::optional(*firing),
                       Property::clickAnimationTimer);
}

void CursorTracker::advanceClickAnimation(CaptureRunLoop::TimerID firing) {
    // Steps of 1/24 at 60 a second fade the click out in about 0.4 s. Repeated float subtraction
    // may not land on 0, so the last step stores 0 itself.
    const float next = m_clickAnimationProgress - clickAnimationStep;
    if (next > 0) {
        m_observers.assign(m_clickAnimationProgress, next, Property::clickAnimationProgress);
        return;
    }
    m_observers.assign(m_clickAnimationProgress, 0.0f, Property::clickAnimationProgress);
    m_runLoop.invalidate(firing);
    m_observers.assign(m_clickAnimationTimer, std::nullopt, Property::clickAnimationTimer);
}

CursorTimedSample CursorTracker::interpolatedSample(HostTime t) const {
    if (m_sampleHistory.empty()) return CursorTimedSample{t, m_position, m_currentKind};

    auto it = m_sampleHistory.end();
    while (it != m_sampleHistory.begin()) {
        --it;
        if (it->hostTime <= t) break;
    }
    // The loop also stops at the first sample when all are later than `t`. That sample is returned
    // with its own time, not `t`.
    if (it->hostTime > t) return m_sampleHistory.front();
    const auto next = std::next(it);
    // Past the newest sample nothing is extrapolated.
    if (next == m_sampleHistory.end()) return *it;

    const double span = (next->hostTime - it->hostTime).seconds();
    const double offset = (t - it->hostTime).seconds();
    // Samples 0.1 ms apart or less are treated as a jump, which also keeps a zero span out of the
    // division.
    if (!std::isfinite(offset) || !(span > 0.0001)) return *it;
    // Between x = 100 at 1.0 s and x = 200 at 1.2 s, a `t` of 1.05 s gives f = 0.25 and x = 125.
    // The shape is not blended: the earlier sample's holds until the next one.
    const double f = std::clamp(offset / span, 0.0, 1.0);
    const CanvasPoint position{it->position.x + f * (next->position.x - it->position.x),
                               it->position.y + f * (next->position.y - it->position.y)};
    return CursorTimedSample{t, position, it->kind};
}

std::optional<CursorClickSample> CursorTracker::latestClick(HostTime atOrBefore) const {
    // Walks back from the newest, so the first click that fits is the latest.
    for (auto it = m_clickHistory.rbegin(); it != m_clickHistory.rend(); ++it)
        if (it->hostTime <= atOrBefore) return *it;
    return std::nullopt;
}

double CursorTracker::activityLevel(double holdDuration, double fadeDuration) const {
    if (!m_lastActivityTime) return 0;
    const double age = m_runLoop.now().timeIntervalSinceReferenceDate -
                       m_lastActivityTime->timeIntervalSinceReferenceDate;
    if (age <= holdDuration) return 1;
    // Also returns before the division when `fadeDuration` is 0. With a hold of 2, a fade of 4 and
    // an age of 3, the level is 1 - 1/4 = 0.75.
    if (age >= holdDuration + fadeDuration) return 0;
    return 1 - (age - holdDuration) / fadeDuration;
}

}  // namespace vexelo
