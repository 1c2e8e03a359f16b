#pragma once

// One key press as the keyboard tracker captured it. Lives only in memory; the capture engine
// turns it into the sidecar's key events.

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Foundation/Date.h"

namespace vexelo {

// The platform's device-independent modifier flags; other bits may be present and mean nothing
// to the label.
enum KeyModifierFlag : std::uint64_t {
    keyModifierCapsLock = 0x10000,
    keyModifierShift = 0x20000,
    keyModifierControl = 0x40000,
    keyModifierOption = 0x80000,
    keyModifierCommand = 0x100000,
};

struct KeyEvent {
    Date timestamp;
    std::uint16_t keyCode = 0;
    // UTF-8.
    std::optional<std::string> characters;
    std::uint64_t modifiers = 0;
    bool isModifierOnly = false;

    // ⌃⌥⇧⌘ for the modifiers present, in that order whatever the order of pressing, followed by
    // the characters in full Unicode upper case (ß gives SS) unless the event is modifier-only.
    std::string shortcutLabel() const;
};

}  // namespace vexelo
