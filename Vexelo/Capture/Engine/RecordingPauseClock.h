#pragma once

// The pause intervals of one recording. Pausing stops no capture: samples stamped inside a pause
// are dropped and later ones move back by the paused time before them, and wall-clock dates of
// recorded events are put on the movie's time line the same way. Host times and dates are each
// compared only with their own kind. Every operation may be called from any thread.

#include <mutex>
#include <optional>
#include <vector>

#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

class CaptureSampleBuffer;

struct PauseInterval {
    HostTime hostStart;
    HostTime hostEnd;
    Date wallStart;
    Date wallEnd;

    bool operator==(const PauseInterval&) const = default;
};

class RecordingPauseClock {
public:
    RecordingPauseClock();
    ~RecordingPauseClock();
    RecordingPauseClock(const RecordingPauseClock&) = delete;
    RecordingPauseClock& operator=(const RecordingPauseClock&) = delete;

    void reset();
    // False when a pause is already open; the first start stands.
    bool pause(HostTime hostTime, Date wallDate);
    // False when no pause is open. A resume before the pause's start closes an empty pause.
    bool resume(HostTime hostTime, Date wallDate);
    bool isPaused(HostTime hostTime) const;
    // The paused host time of the completed pauses that ended at or before `t`.
    HostTime pausedHostTime(HostTime t) const;
    // Nothing for a sample whose presentation time lies in a pause; otherwise the same media data
    // with every valid time moved back by the paused time before it.
    std::optional<CaptureSampleBuffer> retimedSampleBuffer(const CaptureSampleBuffer& sample) const;
    // Seconds of recording from `start` to `now` without paused time; never negative.
    double recordedDuration(HostTime now, HostTime start) const;
    // Seconds on the movie's time line of an event at `date`, counted from `start`; nothing for a
    // date in a pause or before the start.
    std::optional<double> recordingTime(Date date, Date start) const;

    std::vector<PauseInterval> completedIntervals() const;

private:
    HostTime pausedHostTimeLocked(HostTime t) const;
    bool isPausedLocked(HostTime t) const;

    mutable std::mutex m_lock;
    std::vector<PauseInterval> m_completed;
    std::optional<HostTime> m_activeHostStart;
    std::optional<Date> m_activeWallStart;
};

}  // namespace vexelo
