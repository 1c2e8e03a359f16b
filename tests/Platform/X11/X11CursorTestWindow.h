#pragma once

// A window over the whole screen of a test X server, with the pointer inside it, on which a test
// defines the cursor the server then shows.

#include <xcb/xcb.h>

#include <cstdint>

namespace vexelo {

class X11Connection;

namespace test {

class X11CursorTestWindow {
public:
    explicit X11CursorTestWindow(X11Connection& connection);
    ~X11CursorTestWindow();
    X11CursorTestWindow(const X11CursorTestWindow&) = delete;
    X11CursorTestWindow& operator=(const X11CursorTestWindow&) = delete;

    // A cursor of the core cursor font, black on white, as toolkits make them.
    void showGlyphCursor(std::uint16_t glyph);
    // A cursor of width × height from a bitmap: opaque everywhere, black where (x + y) % 3 == 0.
    void showBitmapCursor(int width, int height, int xhot, int yhot);

private:
    void define(xcb_cursor_t cursor);

    X11Connection& m_connection;
    xcb_window_t m_window = XCB_NONE;
};

}  // namespace test
}  // namespace vexelo
