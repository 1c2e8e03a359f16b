#pragma once

// The wheel scrolls a panel, not the control under the pointer. Inside a scroll area a combo
// box, spin box or slider takes the wheel only once it has focus from a click or the keyboard;
// until then the wheel scrolls the area that holds it, so scrolling down a page of settings never
// steps the values it passes over.

namespace vexelo {

// Idempotent; needs the application object.
void installKelvarWheelGuard();

}  // namespace vexelo
