#pragma once

// Records every scroll-wheel and trackpad scroll of the login session while a recording runs,
// through a listen-only event tap. Lives on the main run loop.

#include <deque>
#include <memory>
#include <optional>

#include "Vexelo/Capture/CaptureObservers.h"
#include "Vexelo/Capture/CaptureRunLoop.h"
#include "Vexelo/Capture/InputEventTap.h"
#include "Vexelo/Capture/Telemetry/ScrollEvent.h"

namespace vexelo {

class ScrollTracker {
public:
    enum class Property { capturedEvents, lastScrollTime, isCapturing, eventTap };

    static constexpr std::size_t maxCapturedEvents = 50000;
    static constexpr std::uint64_t eventMask = 0x400000;  // scroll-wheel

    ScrollTracker(CaptureRunLoop& runLoop, InputEventTapProvider& taps);
    ~ScrollTracker();
    ScrollTracker(const ScrollTracker&) = delete;
    ScrollTracker& operator=(const ScrollTracker&) = delete;

    // Resets the tracker and installs the tap; false when the platform refuses it, with the
    // tracker reset and idle.
    bool startCapture();
    // Removes the tap; the captured events and lastScrollTime stay.
    void stopCapture();

    const std::deque<ScrollEvent>& capturedEvents() const { return m_capturedEvents; }
    const std::optional<Date>& lastScrollTime() const { return m_lastScrollTime; }
    bool isCapturing() const { return m_isCapturing; }
    bool hasEventTap() const { return m_eventTap != nullptr; }

    CaptureObservers<Property>& observers() { return m_observers; }

    // The tap's callback: re-enables a tap the system switched off and records scroll events.
    void scrollTapCallback(std::uint32_t type, const InputTapEvent& event);

private:
    void handleScrollEvent(const InputTapEvent& event);

    CaptureRunLoop& m_runLoop;
    InputEventTapProvider& m_taps;
    CaptureObservers<Property> m_observers;

    std::deque<ScrollEvent> m_capturedEvents;
    std::optional<Date> m_lastScrollTime;
    bool m_isCapturing = false;
    std::unique_ptr<InputEventTap> m_eventTap;
};

}  // namespace vexelo
