#pragma once

// Where the X pointer is and which named pointer image the server shows, read on demand over a
// connection of its own.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexelo {

class X11Connection;

struct X11PointerLocation {
    // Root-window coordinates: origin at the top-left corner of the screen, y downwards.
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t screenWidth = 0;
    std::uint16_t screenHeight = 0;
};

class X11PointerState {
public:
    // Nothing when the display cannot be reached.
    static std::unique_ptr<X11PointerState> open(const std::string& displayName = {});
    ~X11PointerState();

    // Nothing when the server does not answer.
    std::optional<X11PointerLocation> location();
    // The cursor theme's name of the current pointer image ("left_ptr", "xterm", "hand2" …);
    // empty for an unnamed image; nothing without XFixes 2.
    std::optional<std::string> cursorName();

private:
    explicit X11PointerState(std::unique_ptr<X11Connection> x, bool hasCursorNames);
    std::unique_ptr<X11Connection> m_x;
    bool m_hasCursorNames = false;
};

}  // namespace vexelo
