#pragma once

// The main run loop the input trackers live on: its clocks, its timers and a way to hop onto
// it. The application hands them a QtCaptureRunLoop; tests drive a ManualCaptureRunLoop whose
// clocks only move when told to.

#include <cstdint>
#include <functional>

#include "Vexelo/Capture/HostTime.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

class CaptureRunLoop {
public:
    using TimerID = std::uint64_t;

    virtual ~CaptureRunLoop() = default;

    // The monotonic host clock that stamps pointer samples.
    virtual HostTime hostTime() const = 0;
    // The wall clock that stamps key and scroll events.
    virtual Date now() const = 0;

    // Calls `fire` on this loop after `interval` seconds, and again every `interval` when
    // `repeats`. A one-shot timer is no longer valid once it fired. Ids are never reused.
    virtual TimerID scheduleTimer(double interval, bool repeats, std::function<void()> fire) = 0;
    // After this the timer does not fire again; unknown or finished ids are ignored.
    virtual void invalidate(TimerID timer) = 0;
    virtual bool isValid(TimerID timer) const = 0;

    // Runs `task` on this loop after the current work, never inside the caller.
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace vexelo
