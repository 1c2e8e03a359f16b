/*
 * Limits how often a callback receives values: offer either applies a value or parks it, and flush
 * later applies the parked one. Nothing here starts a timer, so the caller has to act on dueAt and
 * call flush.
 */
#include "Vexelo/Editor/Features/Zoom/ZoomLevelDragPacer.h"

namespace vexelo {

ZoomLevelDragPacer::ZoomLevelDragPacer(double frameInterval, std::function<void(double)> apply)
    : m_frameInterval(frameInterval > 0 ? frameInterval : 1.0 / 60), m_apply(std::move(apply)) {}

bool ZoomLevelDragPacer::offer(double value, double now) {
    if (!m_lastAppliedAt || now - *m_lastAppliedAt >= m_frameInterval) {
        applyNow(value, now);
        return true;
    }
    m_pending = value;
    return false;
}

bool ZoomLevelDragPacer::flush(double now, bool force) {
    if (!m_pending) return false;
    if (!force && m_lastAppliedAt && now - *m_lastAppliedAt < m_frameInterval) return false;
    applyNow(*m_pending, now);
    return true;
}

std::optional<double> ZoomLevelDragPacer::dueAt() const {
    if (!m_pending) return std::nullopt;
    return m_lastAppliedAt ? *m_lastAppliedAt + m_frameInterval : 0;
}

void ZoomLevelDragPacer::reset() {
    m_pending.reset();
    m_lastAppliedAt.reset();
}

// The pending value and the time are settled before the callback runs, so an offer made from
// inside it is paced against this edit.
void ZoomLevelDragPacer::applyNow(double value, double now) {
    m_pending.reset();
    m_lastAppliedAt = now;
    m_apply(value);
}

double zoomDragFrameInterval(int frameRate) {
    return frameRate > 0 ? 1.0 / frameRate : 1.0 / 60;
}

}  // namespace vexelo
