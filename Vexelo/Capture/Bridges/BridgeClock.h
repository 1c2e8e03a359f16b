#pragma once

// The bridges' time: the wall clock that stamps events and a monotonic clock with one-shot
// timers for time limits. The application uses QtBridgeClock; tests move a manual one.

#include <cstdint>
#include <functional>

#include "Vexelo/Foundation/Date.h"

namespace vexelo {

class BridgeClock {
public:
    using TimerID = std::uint64_t;

    virtual ~BridgeClock() = default;

    virtual Date now() const = 0;
    virtual double monotonicSeconds() const = 0;
    // Calls `fire` once on the clock's thread after `seconds` of the monotonic clock.
    virtual TimerID scheduleAfter(double seconds, std::function<void()> fire) = 0;
    // Unknown and finished timers are ignored.
    virtual void cancel(TimerID timer) = 0;
};

}  // namespace vexelo
