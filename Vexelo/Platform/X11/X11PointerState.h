#pragma once

// Where the X pointer is and which named pointer image the server shows, read on demand over a
// connection of its own.

#include <cstdint>
#include <map>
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
    // empty for an unnamed image; nothing without XFixes 2. The server reports changes of the
    // image, so asking costs no round trip while the image stays.
    std::optional<std::string> cursorName();

private:
    X11PointerState(std::unique_ptr<X11Connection> x, std::uint8_t xfixesEventBase);
    const std::string& atomName(std::uint32_t atom);

    std::unique_ptr<X11Connection> m_x;
    std::optional<std::uint8_t> m_xfixesEventBase;
    std::optional<std::uint32_t> m_cursorNameAtom;
    std::map<std::uint32_t, std::string> m_atomNames;
};

}  // namespace vexelo
