#pragma once

// Follows the system pointer while a recording runs: where it is, its shape, presses and
// releases, and how recently it moved. Keeps 8-second host-clock histories of samples and
// clicks, so that the capture engine can ask where the pointer was when a frame was taken.
// Lives on the main run loop; pausing is not its business.

#include <deque>
#include <memory>
#include <optional>

#include "Vexelo/Capture/CaptureObservers.h"
#include "Vexelo/Capture/CaptureRunLoop.h"
#include "Vexelo/Capture/PointerMonitorPlatform.h"

namespace vexelo {

struct CursorTimedSample {
    HostTime hostTime;
    CanvasPoint position;
    SyntheticCursorKind kind = SyntheticCursorKind::arrow;

    bool operator==(const CursorTimedSample&) const = default;
};

struct CursorClickSample {
    HostTime hostTime;
    CanvasPoint position;

    bool operator==(const CursorClickSample&) const = default;
};

class CursorTracker {
public:
    enum class Property {
        position,
        lastClickPosition,
        lastClickTime,
        lastActivityTime,
        isClicking,
        clickAnimationProgress,
        currentKind,
        mouseMoveMonitor,
        mouseDownMonitor,
        mouseUpMonitor,
        clickAnimationTimer,
        kindPollTimer,
        sampleHistory,
        clickHistory,
    };

    static constexpr std::uint64_t mouseMoveMask = 0x80000E0;  // moved and the three drags
    static constexpr std::uint64_t mouseDownMask = 0xA;        // left and right down
    static constexpr std::uint64_t mouseUpMask = 0x14;         // left and right up
    static constexpr double kindPollInterval = 0.1;
    static constexpr double clickAnimationInterval = 1.0 / 60.0;
    static constexpr float clickAnimationStep = 1.0f / 24.0f;
    static constexpr HostTime historyWindow{8'000'000'000};

    CursorTracker(CaptureRunLoop& runLoop, PointerMonitorPlatform& platform);
    ~CursorTracker();
    CursorTracker(const CursorTracker&) = delete;
    CursorTracker& operator=(const CursorTracker&) = delete;

    void start();
    // Removes the monitors and timers and empties both histories; the published state stays.
    void stop();

    // Where the pointer was at host time `t`, interpolated between the neighbouring samples.
    CursorTimedSample interpolatedSample(HostTime t) const;
    std::optional<CursorClickSample> latestClick(HostTime atOrBefore) const;
    // 1 up to `holdDuration` seconds after the last movement or press, then falling linearly to
    // 0 over `fadeDuration`; 0 before any activity.
    double activityLevel(double holdDuration, double fadeDuration) const;

    // Where a frame's grab saw the pointer at `hostTime`, in global screen points. A position
    // the history does not have is a movement the platform reported no event for (a warp): it
    // joins the history in time order and counts as activity. Nothing while not tracking.
    void notePointerSeen(HostTime hostTime, CanvasPoint position);

    void recordSample(SyntheticCursorKind kind, HostTime hostTime, CanvasPoint position);
    void recordClick(HostTime hostTime, CanvasPoint position);
    void pruneHistory(HostTime before);
    void startClickAnimation();

    CanvasPoint position() const { return m_position; }
    CanvasPoint lastClickPosition() const { return m_lastClickPosition; }
    const std::optional<Date>& lastClickTime() const { return m_lastClickTime; }
    const std::optional<Date>& lastActivityTime() const { return m_lastActivityTime; }
    bool isClicking() const { return m_isClicking; }
    float clickAnimationProgress() const { return m_clickAnimationProgress; }
    SyntheticCursorKind currentKind() const { return m_currentKind; }
    const std::optional<PointerMonitorPlatform::MonitorToken>& mouseMoveMonitor() const {
        return m_mouseMoveMonitor;
    }
    const std::optional<PointerMonitorPlatform::MonitorToken>& mouseDownMonitor() const {
        return m_mouseDownMonitor;
    }
    const std::optional<PointerMonitorPlatform::MonitorToken>& mouseUpMonitor() const {
        return m_mouseUpMonitor;
    }
    const std::optional<CaptureRunLoop::TimerID>& clickAnimationTimer() const {
        return m_clickAnimationTimer;
    }
    const std::optional<CaptureRunLoop::TimerID>& kindPollTimer() const { return m_kindPollTimer; }
    const std::deque<CursorTimedSample>& sampleHistory() const { return m_sampleHistory; }
    const std::deque<CursorClickSample>& clickHistory() const { return m_clickHistory; }

    CaptureObservers<Property>& observers() { return m_observers; }

private:
    void handleMouseMoved();
    void handleMouseDown();
    void handleMouseUp();
    void pollCursorKind();
    void advanceClickAnimation(CaptureRunLoop::TimerID firing);
    void removeMonitorsAndTimers();
    // Runs `step` on the tracker as a task on the main run loop, if the tracker still exists.
    std::function<void()> hop(void (CursorTracker::*step)());

    CaptureRunLoop& m_runLoop;
    PointerMonitorPlatform& m_platform;
    CaptureObservers<Property> m_observers;

    CanvasPoint m_position;
    CanvasPoint m_lastClickPosition;
    std::optional<Date> m_lastClickTime;
    std::optional<Date> m_lastActivityTime;
    bool m_isClicking = false;
    float m_clickAnimationProgress = 0;
    SyntheticCursorKind m_currentKind = SyntheticCursorKind::arrow;
    std::optional<PointerMonitorPlatform::MonitorToken> m_mouseMoveMonitor;
    std::optional<PointerMonitorPlatform::MonitorToken> m_mouseDownMonitor;
    std::optional<PointerMonitorPlatform::MonitorToken> m_mouseUpMonitor;
    std::optional<CaptureRunLoop::TimerID> m_clickAnimationTimer;
    std::optional<CaptureRunLoop::TimerID> m_kindPollTimer;
    std::deque<CursorTimedSample> m_sampleHistory;
    std::deque<CursorClickSample> m_clickHistory;

    std::shared_ptr<CursorTracker*> m_self;
};

}  // namespace vexelo
