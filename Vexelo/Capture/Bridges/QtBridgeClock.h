/*
 * Pairs each pending timer with an id in a map, counting ids up from 1 so that a late cancel finds
 * nothing rather than another caller's timer.
 */
#pragma once

#include <QObject>
#include <QTimer>
#include <map>

#include "Vexelo/Capture/Bridges/BridgeClock.h"

namespace vexelo {

// Timers of the thread that created the clock.
class QtBridgeClock final : public BridgeClock {
public:
    QtBridgeClock();
    ~QtBridgeClock() override;

    Date now() const override;
    double monotonicSeconds() const override;
    TimerID scheduleAfter(double seconds, std::function<void()> fire) override;
    void cancel(TimerID timer) override;

private:
    QObject m_context;
    std::map<TimerID, QTimer*> m_timers;
    TimerID m_next = 1;
};

}  // namespace vexelo
