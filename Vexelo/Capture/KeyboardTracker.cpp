#include "Vexelo/Capture/KeyboardTracker.h"

#include <unicode/unistr.h>

#include <cmath>
#include <stdexcept>

namespace vexelo {

namespace {

// The text of a key event: at most 8 UTF-16 code units; none when the event reports none.
std::optional<std::string> keyEventCharacters(const InputTapEvent& event) {
    constexpr long capacity = 8;
    char16_t buffer[capacity] = {};
    const long length = event.keyboardUnicodeString(capacity, buffer);
    if (length <= 0) return std::nullopt;
    std::string text;
    icu::UnicodeString(buffer, static_cast<int32_t>(std::min(length, capacity))).toUTF8String(text);
    return text;
}

void checkInterval(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0)
        throw std::invalid_argument(
            "A keyboard tracker delay must be a finite number of seconds above 0.");
}

}  // namespace

KeyboardTracker::KeyboardTracker(CaptureRunLoop& runLoop, InputEventTapProvider& taps)
    : m_runLoop(runLoop), m_taps(taps), m_self(std::make_shared<KeyboardTracker*>(this)) {}

KeyboardTracker::~KeyboardTracker() {
    m_self.reset();
    m_eventTap.reset();
    if (m_typingTimer) m_runLoop.invalidate(*m_typingTimer);
    if (m_comboDisplayTimer) m_runLoop.invalidate(*m_comboDisplayTimer);
}

void KeyboardTracker::setTypingIdleTimeout(double seconds) {
    checkInterval(seconds);
    m_observers.assign(m_typingIdleTimeout, seconds, Property::typingIdleTimeout);
}

void KeyboardTracker::setComboDisplayDuration(double seconds) {
    checkInterval(seconds);
    m_observers.assign(m_comboDisplayDuration, seconds, Property::comboDisplayDuration);
}

bool KeyboardTracker::startCapture() {
    stopCapture();
    if (!m_activeKeys.empty()) {
        m_activeKeys.clear();
        m_observers.notify(Property::activeKeys);
    }
    if (!m_capturedEvents.empty()) {
        m_capturedEvents.clear();
        m_observers.notify(Property::capturedEvents);
    }
    m_observers.assign(m_currentCombo, std::nullopt, Property::currentCombo);
    m_observers.assign(m_isTyping, false, Property::isTyping);
    m_observers.assign(m_lastKeyTime, std::nullopt, Property::lastKeyTime);
    m_observers.assign(m_isCapturing, false, Property::isCapturing);

    auto tap = m_taps.createListenOnlyTap(eventMask,
                                          [this](std::uint32_t type, const InputTapEvent& event) {
                                              keyboardTapCallback(type, event);
                                          });
    if (!tap) return false;

    m_eventTap = std::move(tap);
    m_observers.notify(Property::eventTap);
    m_eventTap->setEnabled(true);
    m_observers.assign(m_isCapturing, true, Property::isCapturing);
    return true;
}

void KeyboardTracker::stopCapture() {
    if (m_eventTap) {
        m_eventTap.reset();
        m_observers.notify(Property::eventTap);
    }
    m_observers.assign(m_isCapturing, false, Property::isCapturing);
    if (m_typingTimer) m_runLoop.invalidate(*m_typingTimer);
    if (m_comboDisplayTimer) m_runLoop.invalidate(*m_comboDisplayTimer);
}

void KeyboardTracker::keyboardTapCallback(std::uint32_t type, const InputTapEvent& event) {
    if (type == inputEventTapDisabledByTimeout || type == inputEventTapDisabledByUserInput) {
        if (m_eventTap) m_eventTap->setEnabled(true);
        return;
    }
    if (type == inputEventKeyDown) handleKeyDown(event);
}

void KeyboardTracker::handleKeyDown(const InputTapEvent& event) {
    const Date now = m_runLoop.now();
    KeyEvent key;
    key.timestamp = now;
    key.keyCode = static_cast<std::uint16_t>(event.integerValueField(inputFieldKeyboardKeycode));
    key.characters = keyEventCharacters(event);
    key.modifiers = event.flags & capturedModifiers;
    key.isModifierOnly = false;

    m_activeKeys.push_back(key);
    if (m_activeKeys.size() > maxActiveKeys) m_activeKeys.pop_front();
    m_observers.notify(Property::activeKeys);

    m_capturedEvents.push_back(key);
    while (m_capturedEvents.size() > maxCapturedEvents) m_capturedEvents.pop_front();
    m_observers.notify(Property::capturedEvents);

    m_observers.assign(m_lastKeyTime, std::optional<Date>(now), Property::lastKeyTime);

    if (key.modifiers & shortcutModifiers) {
        m_observers.assign(m_currentCombo, std::optional<std::string>(key.shortcutLabel()),
                           Property::currentCombo);
        scheduleComboReset();
    }
    markTyping();
}

void KeyboardTracker::markTyping() {
    m_observers.assign(m_isTyping, true, Property::isTyping);
    if (m_typingTimer) m_runLoop.invalidate(*m_typingTimer);
    const auto id = m_runLoop.scheduleTimer(m_typingIdleTimeout, false, [weak = weakSelf()] {
        if (const auto self = weak.lock())
            (*self)->m_observers.assign((*self)->m_isTyping, false, Property::isTyping);
    });
    m_observers.assign(m_typingTimer, std::optional(id), Property::typingTimer);
}

void KeyboardTracker::scheduleComboReset() {
    if (m_comboDisplayTimer) m_runLoop.invalidate(*m_comboDisplayTimer);
    const auto id = m_runLoop.scheduleTimer(m_comboDisplayDuration, false, [weak = weakSelf()] {
        if (const auto self = weak.lock())
            (*self)->m_observers.assign((*self)->m_currentCombo, std::nullopt,
                                        Property::currentCombo);
    });
    m_observers.assign(m_comboDisplayTimer, std::optional(id), Property::comboDisplayTimer);
}

}  // namespace vexelo
