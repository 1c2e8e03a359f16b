#pragma once

// Listen-only event taps on X11: XInput2 raw events of every device, turned into the platform's
// key-down, key-up, flags-changed and scroll-wheel events. A tap is refused when the display
// is out of reach or lacks XInput 2.2 (or XKB, for keys); that is what listen-event access
// means here.
//
// Keys: a press of Shift, Control, Alt, Super, Caps Lock or a level shift is a flags-changed
// event, any other press a key-down with the virtual key code of its unshifted keysym, the
// modifier flags in force (Alt is option, Super is command) and the text it types. Wheel
// buttons 4 to 7 are one-line scrolls up, down, left and right, of ten points each; they are
// not continuous and carry no phase.

#include <optional>
#include <string>

#include "Vexelo/Capture/InputEventTap.h"

namespace vexelo {

struct X11KeyInput;
struct X11ButtonInput;

class X11InputEventTapProvider final : public InputEventTapProvider {
public:
    static constexpr std::int64_t pointsPerLine = 10;

    // An empty name means $DISPLAY.
    explicit X11InputEventTapProvider(std::string displayName = {});

    std::unique_ptr<InputEventTap> createListenOnlyTap(std::uint64_t eventMask,
                                                       InputEventTapCallback callback) override;

    // The platform event for one raw X input; a button makes none unless it is a wheel press.
    static InputTapEvent eventForKey(const X11KeyInput& input);
    static std::optional<InputTapEvent> eventForButton(const X11ButtonInput& input);

private:
    std::string m_displayName;
};

}  // namespace vexelo
