#pragma once

// Records every key press of the login session while a recording runs, through a listen-only
// event tap, and shows the latest shortcut and whether the user is typing. Lives on the main
// run loop. The typed text it holds is never logged.

#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "Vexelo/Capture/CaptureObservers.h"
#include "Vexelo/Capture/CaptureRunLoop.h"
#include "Vexelo/Capture/InputEventTap.h"
#include "Vexelo/Capture/Telemetry/KeyEvent.h"

namespace vexelo {

class KeyboardTracker {
public:
    enum class Property {
        activeKeys,
        capturedEvents,
        currentCombo,
        isTyping,
        lastKeyTime,
        isCapturing,
        eventTap,
        typingTimer,
        comboDisplayTimer,
        typingIdleTimeout,
        comboDisplayDuration,
    };

    static constexpr std::size_t maxActiveKeys = 50;
    static constexpr std::size_t maxCapturedEvents = 20000;
    static constexpr std::uint32_t eventMask = 0x1400;            // key-down and flags-changed
    static constexpr std::uint64_t shortcutModifiers = 0x1C0000;  // control, option, command
    static constexpr std::uint64_t capturedModifiers = 0x1F0000;

    KeyboardTracker(CaptureRunLoop& runLoop, InputEventTapProvider& taps);
    ~KeyboardTracker();
    KeyboardTracker(const KeyboardTracker&) = delete;
    KeyboardTracker& operator=(const KeyboardTracker&) = delete;

    // Resets the tracker and installs the tap; false when the platform refuses it, with the
    // tracker reset and idle.
    bool startCapture();
    // Removes the tap and stops both timers; the lists and flags keep their values so the
    // captured events can be read after a stop.
    void stopCapture();

    const std::deque<KeyEvent>& activeKeys() const { return m_activeKeys; }
    const std::deque<KeyEvent>& capturedEvents() const { return m_capturedEvents; }
    const std::optional<std::string>& currentCombo() const { return m_currentCombo; }
    bool isTyping() const { return m_isTyping; }
    const std::optional<Date>& lastKeyTime() const { return m_lastKeyTime; }
    bool isCapturing() const { return m_isCapturing; }
    bool hasEventTap() const { return m_eventTap != nullptr; }
    const std::optional<CaptureRunLoop::TimerID>& typingTimer() const { return m_typingTimer; }
    const std::optional<CaptureRunLoop::TimerID>& comboDisplayTimer() const {
        return m_comboDisplayTimer;
    }

    // Changes take effect at the next key-down.
    double typingIdleTimeout() const { return m_typingIdleTimeout; }
    void setTypingIdleTimeout(double seconds);
    double comboDisplayDuration() const { return m_comboDisplayDuration; }
    void setComboDisplayDuration(double seconds);

    CaptureObservers<Property>& observers() { return m_observers; }

    // The tap's callback: re-enables a tap the system switched off, hands key-downs on and
    // ignores everything else, so a modifier pressed alone records nothing.
    void keyboardTapCallback(std::uint32_t type, const InputTapEvent& event);

private:
    void handleKeyDown(const InputTapEvent& event);
    void markTyping();
    void scheduleComboReset();
    std::weak_ptr<KeyboardTracker*> weakSelf() const { return m_self; }

    CaptureRunLoop& m_runLoop;
    InputEventTapProvider& m_taps;
    CaptureObservers<Property> m_observers;

    std::deque<KeyEvent> m_activeKeys;
    std::deque<KeyEvent> m_capturedEvents;
    std::optional<std::string> m_currentCombo;
    bool m_isTyping = false;
    std::optional<Date> m_lastKeyTime;
    bool m_isCapturing = false;
    std::unique_ptr<InputEventTap> m_eventTap;
    std::optional<CaptureRunLoop::TimerID> m_typingTimer;
    std::optional<CaptureRunLoop::TimerID> m_comboDisplayTimer;
    double m_typingIdleTimeout = 0.5;
    double m_comboDisplayDuration = 1.0;

    // Timer work holds this weakly and does nothing once the tracker is gone.
    std::shared_ptr<KeyboardTracker*> m_self;
};

}  // namespace vexelo
