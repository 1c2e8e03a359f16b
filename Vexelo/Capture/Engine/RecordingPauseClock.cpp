/*
 * Keeps the pauses of a recording on two clocks, host time for samples and wall time for dates,
 * and takes them out of timestamps and durations. A pause opens one active start per clock;
 * resuming turns the pair into a completed interval. Queries combine the completed intervals with
 * the open pause, all under one lock. Methods with the Locked suffix expect the caller to hold it.
 */
#include "Vexelo/Capture/Engine/RecordingPauseClock.h"

#include <algorithm>
#include <cmath>

#include "Vexelo/Capture/Engine/CaptureSampleBuffer.h"

namespace vexelo {

RecordingPauseClock::RecordingPauseClock() = default;
RecordingPauseClock::~RecordingPauseClock() = default;

void RecordingPauseClock::reset() {
    std::lock_guard lock(m_lock);
    m_completed.clear();
    m_activeHostStart.reset();
    m_activeWallStart.reset();
}

bool RecordingPauseClock::pause(HostTime hostTime, Date wallDate) {
    std::lock_guard lock(m_lock);
    // A second pause while one is open is refused, so the first start stands.
    if (m_activeHostStart) return false;
    m_activeHostStart = hostTime;
    m_activeWallStart = wallDate;
    return true;
}

bool RecordingPauseClock::resume(HostTime hostTime, Date wallDate) {
    std::lock_guard lock(m_lock);
    if (!m_activeHostStart || !m_activeWallStart) return false;
    // An end earlier than its start is raised to the start, giving an empty interval rather than a
    // negative length. The starts are read here, so they may be cleared only afterwards.
    m_completed.push_back({*m_activeHostStart, std::max(*m_activeHostStart, hostTime),
                           *m_activeWallStart, std::max(*m_activeWallStart, wallDate)});
    m_activeHostStart.reset();
    m_activeWallStart.reset();
    return true;
}

bool RecordingPauseClock::isPausedLocked(HostTime t) const {
    // An open pause has no end yet, so every time from its start on counts as paused.
    if (m_activeHostStart && t >= *m_activeHostStart) return true;
    return std::any_of(m_completed.begin(), m_completed.end(), [&](const PauseInterval& pause) {
        // The end is exclusive: a sample stamped exactly at the resume is kept.
        return pause.hostStart <= t && t < pause.hostEnd;
    });
}

bool RecordingPauseClock::isPaused(HostTime hostTime) const {
    std::lock_guard lock(m_lock);
    return isPausedLocked(hostTime);
}

HostTime RecordingPauseClock::pausedHostTimeLocked(HostTime t) const {
    HostTime paused{};
    // Only pauses over by t count. With a pause from 10 to 14 s, t = 20 gives 4 and t = 12 gives
    // 0.
    for (const PauseInterval& pause : m_completed)
        if (pause.hostEnd <= t) paused = paused + (pause.hostEnd - pause.hostStart);
    return paused;
}

HostTime RecordingPauseClock::pausedHostTime(HostTime t) const {
    std::lock_guard lock(m_lock);
    return pausedHostTimeLocked(t);
}

std::optional<CaptureSampleBuffer> RecordingPauseClock::retimedSampleBuffer(
    const CaptureSampleBuffer& sample) const {
    const std::optional<HostTime> presentation = sample.presentationTimeStamp();
    // A sample without a presentation time is not dropped here. The lock is taken inside the
    // helpers, so it must not be held across this method.
    if (presentation && isPaused(*presentation)) return std::nullopt;
    std::vector<CaptureSampleTiming> timing = sample.timing();
    // Each stamp moves back by the pauses that ended before or at it: after a pause from 10 to 14
    // s, 20 becomes 16.
    for (CaptureSampleTiming& entry : timing) {
        if (entry.presentationTimeStamp)
            entry.presentationTimeStamp =
                *entry.presentationTimeStamp - pausedHostTime(*entry.presentationTimeStamp);
        if (entry.decodeTimeStamp)
            entry.decodeTimeStamp = *entry.decodeTimeStamp - pausedHostTime(*entry.decodeTimeStamp);
    }
    return sample.withTiming(std::move(timing));
}

double RecordingPauseClock::recordedDuration(HostTime now, HostTime start) const {
    std::lock_guard lock(m_lock);
    HostTime total{};
    for (const PauseInterval& pause : m_completed)
        total = total + (pause.hostEnd - pause.hostStart);
    const HostTime open =
        m_activeHostStart ? std::max(*m_activeHostStart, now) - *m_activeHostStart : HostTime{};
    // With start 0, now 20, a completed pause of 3 s and one open since 15, this gives 20 - 3 - 5
    // = 12 s.
    const double seconds = (((now - start) - total) - open).seconds();
    return std::isnan(seconds) || seconds < 0 ? 0.0 : seconds;
}

std::optional<double> RecordingPauseClock::recordingTime(Date date, Date start) const {
    std::lock_guard lock(m_lock);
    // A date inside a pause, open or completed, has no place in the recording and yields no value.
    if (m_activeWallStart && date >= *m_activeWallStart) return std::nullopt;
    double paused = 0;
    for (const PauseInterval& pause : m_completed) {
        if (pause.wallStart <= date && date < pause.wallEnd) return std::nullopt;
        if (pause.wallEnd <= date)
            paused += pause.wallEnd.timeIntervalSinceReferenceDate -
                      pause.wallStart.timeIntervalSinceReferenceDate;
    }
    const double r =
        (date.timeIntervalSinceReferenceDate - start.timeIntervalSinceReferenceDate) - paused;
    // Dates before the start have no recording time either.
    if (!std::isfinite(r) || r < 0) return std::nullopt;
    return r;
}

std::vector<PauseInterval> RecordingPauseClock::completedIntervals() const {
    std::lock_guard lock(m_lock);
    return m_completed;
}

}  // namespace vexelo
