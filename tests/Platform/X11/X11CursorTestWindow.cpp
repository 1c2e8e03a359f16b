/*
 * Puts a window over the whole screen, moves the pointer into it and gives it cursors made from
 * font glyphs or from drawn bitmaps. Both show methods create a cursor and hand it to define(),
 * which sets it on the window and releases it. Construction, destruction and define() each end
 * with a round trip, so their effect is in place on the server when they return.
 */
#include "X11CursorTestWindow.h"

#include <cstring>
#include <vector>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo::test {

namespace {

// Waits until the server has handled every request sent so far.
void syncWithServer(xcb_connection_t* c) {
    // The server handles a connection's requests in order, so the reply to this cheap one shows
    // that the earlier ones are done.
    X11Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Makes a one-bit pixmap with ones where ink() says so; the caller frees it.
xcb_pixmap_t filledBitmap(xcb_connection_t* c, xcb_window_t root, int width, int height,
                          bool (*ink)(int x, int y)) {
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 1, pixmap, root, width, height);
    const xcb_gcontext_t gc = xcb_generate_id(c);
    std::uint32_t value = 0;
    xcb_create_gc(c, gc, pixmap, XCB_GC_FOREGROUND, &value);
    const xcb_rectangle_t all{0, 0, static_cast<std::uint16_t>(width),
                              static_cast<std::uint16_t>(height)};
    // A new pixmap's contents are undefined, so it is cleared to zeros before the ones are drawn.
    xcb_poly_fill_rectangle(c, pixmap, gc, 1, &all);
    value = 1;
    xcb_change_gc(c, gc, XCB_GC_FOREGROUND, &value);
    std::vector<xcb_point_t> points;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (ink(x, y))
                points.push_back({static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)});
    if (!points.empty())
        xcb_poly_point(c, XCB_COORD_MODE_ORIGIN, pixmap, gc, points.size(), points.data());
    xcb_free_gc(c, gc);
    return pixmap;
}

}  // namespace

X11CursorTestWindow::X11CursorTestWindow(X11Connection& connection) : m_connection(connection) {
    xcb_connection_t* c = connection.connection();
    const xcb_screen_t& screen = connection.screen();
    m_window = xcb_generate_id(c);
    // The values must follow the order of the mask's bits: background first, then
    // override-redirect, which keeps a window manager from placing or framing the window.
    const std::uint32_t values[] = {screen.white_pixel, 1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, m_window, screen.root, 0, 0, screen.width_in_pixels,
                      screen.height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen.root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, m_window);
    // The server shows the cursor of the window under the pointer, so the pointer has to be inside
    // this one.
    xcb_warp_pointer(c, XCB_NONE, screen.root, 0, 0, 0, 0, screen.width_in_pixels / 2,
                     screen.height_in_pixels / 2);
    syncWithServer(c);
}

X11CursorTestWindow::~X11CursorTestWindow() {
    xcb_destroy_window(m_connection.connection(), m_window);
    syncWithServer(m_connection.connection());
}

// Takes over the cursor: the caller must not use its id afterwards.
void X11CursorTestWindow::define(xcb_cursor_t cursor) {
    xcb_connection_t* c = m_connection.connection();
    xcb_change_window_attributes(c, m_window, XCB_CW_CURSOR, &cursor);
    // Only the id goes; the server keeps the cursor itself for as long as the window uses it.
    xcb_free_cursor(c, cursor);
    syncWithServer(c);
}

void X11CursorTestWindow::showGlyphCursor(std::uint16_t glyph) {
    xcb_connection_t* c = m_connection.connection();
    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, std::strlen("cursor"), "cursor");
    const xcb_cursor_t cursor = xcb_generate_id(c);
    // In the cursor font each shape is followed by its mask, so glyph 68 is masked by 69. The
    // three zeros are the black foreground, the three 0xffff the white background.
    xcb_create_glyph_cursor(c, cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff,
                            0xffff);
    xcb_close_font(c, font);
    define(cursor);
}

void X11CursorTestWindow::showBitmapCursor(int width, int height, int xhot, int yhot) {
    xcb_connection_t* c = m_connection.connection();
    const xcb_window_t root = m_connection.root();
    const xcb_pixmap_t source =
        filledBitmap(c, root, width, height, [](int x, int y) { return (x + y) % 3 == 0; });
    // Ones throughout, so the zeros of the source show as white instead of being transparent.
    const xcb_pixmap_t mask = filledBitmap(c, root, width, height, [](int, int) { return true; });
    const xcb_cursor_t cursor = xcb_generate_id(c);
    // The hot spot must lie inside the bitmap, or the server refuses to create the cursor.
    xcb_create_cursor(c, cursor, source, mask, 0, 0, 0, 0xffff, 0xffff, 0xffff, xhot, yhot);
    // The protocol lets both pixmaps be freed as soon as the cursor has been created from them.
    xcb_free_pixmap(c, source);
    xcb_free_pixmap(c, mask);
    define(cursor);
}

}  // namespace vexelo::test
