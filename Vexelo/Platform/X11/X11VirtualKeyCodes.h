#pragma once

// The platform's virtual key codes (the ANSI keyboard's key positions, as the recorded key
// events and everything reading them expect) for X keysyms, taken from a key's unshifted
// keysym so that Shift+1 is still the "1" key.

#include <cstdint>

namespace vexelo {

// For keys without a virtual key code (media keys beyond the volume keys, XF86 launchers …).
constexpr std::uint16_t unknownVirtualKeyCode = 0xFFFF;

std::uint16_t virtualKeyCodeForKeysym(std::uint32_t keysym);

// Shift, Control, Alt, Meta, Super, Hyper, Caps Lock and the ISO level and group shifts: keys
// that change the modifier flags rather than type.
bool isModifierKeysym(std::uint32_t keysym);

}  // namespace vexelo
