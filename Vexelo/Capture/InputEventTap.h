#pragma once

// A listen-only tap on the input events of the whole login session, as the keyboard and scroll
// trackers use it. Events carry the platform's numbering: event types, integer fields and the
// device-independent modifier flags of KeyEvent.h.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace vexelo {

enum InputEventType : std::uint32_t {
    inputEventKeyDown = 10,
    inputEventKeyUp = 11,
    inputEventFlagsChanged = 12,
    inputEventScrollWheel = 22,
    // Sent to the callback in place of an event when the system switched the tap off.
    inputEventTapDisabledByTimeout = 0xFFFFFFFE,
    inputEventTapDisabledByUserInput = 0xFFFFFFFF,
};

constexpr std::uint64_t inputEventMask(std::uint32_t type) {
    return std::uint64_t{1} << type;
}

enum InputEventField : std::uint32_t {
    inputFieldKeyboardKeycode = 9,
    inputFieldScrollWheelDeltaAxis1 = 11,
    inputFieldScrollWheelDeltaAxis2 = 12,
    inputFieldScrollWheelIsContinuous = 88,
    inputFieldScrollWheelPointDeltaAxis1 = 96,
    inputFieldScrollWheelPointDeltaAxis2 = 97,
    inputFieldScrollPhase = 99,
    inputFieldMomentumPhase = 123,
};

struct InputTapEvent {
    std::uint32_t type = 0;
    std::uint64_t flags = 0;
    std::map<std::uint32_t, std::int64_t> integerFields;
    // The text a key event produces, in UTF-16 code units.
    std::u16string unicodeString;

    // 0 for a field the event does not carry.
    std::int64_t integerValueField(std::uint32_t field) const;
    // Copies at most `maxLength` code units into `buffer` and returns the length of the whole
    // string.
    long keyboardUnicodeString(long maxLength, char16_t* buffer) const;
};

// The installed tap. Destroying it removes it from the run loop and closes it.
class InputEventTap {
public:
    virtual ~InputEventTap() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
};

// Called on the main run loop, synchronously, for every event of the tap's mask and for the
// two disabled notices.
using InputEventTapCallback = std::function<void(std::uint32_t type, const InputTapEvent& event)>;

class InputEventTapProvider {
public:
    virtual ~InputEventTapProvider() = default;
    // Installs a disabled tap on the main run loop; nothing when the platform refuses it (no
    // listen-event access).
    virtual std::unique_ptr<InputEventTap> createListenOnlyTap(std::uint64_t eventMask,
                                                               InputEventTapCallback callback) = 0;
};

}  // namespace vexelo
