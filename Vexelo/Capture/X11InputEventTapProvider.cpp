#include "Vexelo/Capture/X11InputEventTapProvider.h"

#include <unicode/unistr.h>

#include "Vexelo/Platform/X11/X11RawInputListener.h"

namespace vexelo {

namespace {

class X11InputEventTap final : public InputEventTap {
public:
    explicit X11InputEventTap(std::unique_ptr<X11RawInputListener> listener)
        : m_listener(std::move(listener)) {}
    void setEnabled(bool enabled) override { m_listener->setEnabled(enabled); }
    bool isEnabled() const override { return m_listener->isEnabled(); }

private:
    std::unique_ptr<X11RawInputListener> m_listener;
};

std::u16string utf16(const std::string& utf8) {
    const auto text = icu::UnicodeString::fromUTF8(utf8);
    return std::u16string(text.getBuffer(), static_cast<std::size_t>(text.length()));
}

}  // namespace

X11InputEventTapProvider::X11InputEventTapProvider(std::string displayName)
    : m_displayName(std::move(displayName)) {}

InputTapEvent X11InputEventTapProvider::eventForKey(const X11KeyInput& input) {
    InputTapEvent event;
    if (input.isModifierKey)
        event.type = inputEventFlagsChanged;
    else
        event.type = input.isPress ? inputEventKeyDown : inputEventKeyUp;
    event.flags = input.modifierFlags;
    event.integerFields[inputFieldKeyboardKeycode] = input.virtualKeyCode;
    event.unicodeString = utf16(input.text);
    return event;
}

std::optional<InputTapEvent> X11InputEventTapProvider::eventForButton(const X11ButtonInput& input) {
    // A wheel step arrives as a press and a release of the same button; the press is the step.
    if (!input.isPress) return std::nullopt;
    std::int64_t lines = 0;
    std::uint32_t lineField = 0, pointField = 0;
    switch (input.button) {
        case 4:
            lines = 1, lineField = inputFieldScrollWheelDeltaAxis1,
            pointField = inputFieldScrollWheelPointDeltaAxis1;
            break;
        case 5:
            lines = -1, lineField = inputFieldScrollWheelDeltaAxis1,
            pointField = inputFieldScrollWheelPointDeltaAxis1;
            break;
        case 6:
            lines = 1, lineField = inputFieldScrollWheelDeltaAxis2,
            pointField = inputFieldScrollWheelPointDeltaAxis2;
            break;
        case 7:
            lines = -1, lineField = inputFieldScrollWheelDeltaAxis2,
            pointField = inputFieldScrollWheelPointDeltaAxis2;
            break;
        default:
            return std::nullopt;
    }
    InputTapEvent event;
    event.type = inputEventScrollWheel;
    event.integerFields[lineField] = lines;
    event.integerFields[pointField] = lines * pointsPerLine;
    return event;
}

std::unique_ptr<InputEventTap> X11InputEventTapProvider::createListenOnlyTap(
    std::uint64_t eventMask, InputEventTapCallback callback) {
    const std::uint64_t keyMask = inputEventMask(inputEventKeyDown) |
                                  inputEventMask(inputEventKeyUp) |
                                  inputEventMask(inputEventFlagsChanged);
    unsigned kinds = 0;
    if (eventMask & keyMask) kinds |= X11RawInputListener::keys;
    if (eventMask & inputEventMask(inputEventScrollWheel)) kinds |= X11RawInputListener::buttons;

    auto deliver = [eventMask, callback](const std::optional<InputTapEvent>& event) {
        if (event && (eventMask & inputEventMask(event->type))) callback(event->type, *event);
    };
    X11RawInputListener::Handlers handlers;
    if (kinds & X11RawInputListener::keys)
        handlers.key = [deliver](const X11KeyInput& input) { deliver(eventForKey(input)); };
    if (kinds & X11RawInputListener::buttons)
        handlers.button = [deliver](const X11ButtonInput& input) {
            deliver(eventForButton(input));
        };

    auto listener = X11RawInputListener::open(kinds, std::move(handlers), m_displayName);
    if (!listener) return nullptr;
    return std::make_unique<X11InputEventTap>(std::move(listener));
}

}  // namespace vexelo
