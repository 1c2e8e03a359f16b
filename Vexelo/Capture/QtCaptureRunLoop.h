#pragma once

// The trackers' run loop on the Qt event loop of the thread that creates it: the host clock is
// the monotonic clock, the wall clock is the system time and timers are QTimers.

#include <QObject>
#include <map>
#include <memory>

#include "Vexelo/Capture/CaptureRunLoop.h"

class QTimer;

namespace vexelo {

class QtCaptureRunLoop final : public CaptureRunLoop {
public:
    QtCaptureRunLoop();
    ~QtCaptureRunLoop() override;

    HostTime hostTime() const override;
    Date now() const override;
    TimerID scheduleTimer(double interval, bool repeats, std::function<void()> fire) override;
    void invalidate(TimerID timer) override;
    bool isValid(TimerID timer) const override;
    void post(std::function<void()> task) override;

private:
    // Owns the timers and receives the posted tasks; gone with the run loop, so nothing fires
    // into a destroyed owner.
    std::unique_ptr<QObject> m_context;
    std::map<TimerID, QTimer*> m_timers;
    TimerID m_nextID = 1;
};

}  // namespace vexelo
