// A window of another process for the window helper's tests: an X client with a title, a
// colour, a process id and, when asked, a fixed or a least size, that stays until it is ended.
//
//   WindowHelperTestWindow <title> <x> <y> <width> <height> [fixed | min <width> <height>]
//
// It prints the window's number on a line of its own once the window is shown.

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

void setText(xcb_connection_t* c, xcb_window_t w, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, property, type, 8, text.size(), text.data());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fprintf(stderr, "usage: %s title x y width height [fixed | min w h]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int x = std::atoi(argv[2]);
    const int y = std::atoi(argv[3]);
    const int width = std::atoi(argv[4]);
    const int height = std::atoi(argv[5]);
    const bool fixed = argc > 6 && std::string(argv[6]) == "fixed";
    const bool least = argc > 8 && std::string(argv[6]) == "min";

    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) return 1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const std::uint32_t values[] = {0x2a6fb0,
                                    XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, x, y, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    const xcb_atom_t utf8 = internAtom(c, "UTF8_STRING");
    setText(c, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, title);
    setText(c, w, internAtom(c, "_NET_WM_NAME"), utf8, title);
    const std::string wmClass = std::string("helpertest") + '\0' + "HelperTest" + '\0';
    setText(c, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, wmClass);
    const std::uint32_t pid = static_cast<std::uint32_t>(::getpid());
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);

    // WM_NORMAL_HINTS: flags, x, y, width, height, min w/h, max w/h, ... (18 words). The
    // position is the user's, so the window manager places the window where it was asked.
    std::uint32_t hints[18] = {};
    hints[0] = 1u | 2u;  // USPosition | USSize
    hints[1] = std::uint32_t(x);
    hints[2] = std::uint32_t(y);
    hints[3] = std::uint32_t(width);
    hints[4] = std::uint32_t(height);
    if (fixed || least) {
        hints[0] |= 1u << 4;  // PMinSize
        hints[5] = std::uint32_t(least ? std::atoi(argv[7]) : width);
        hints[6] = std::uint32_t(least ? std::atoi(argv[8]) : height);
    }
    if (fixed) {
        hints[0] |= 1u << 5;  // PMaxSize
        hints[7] = std::uint32_t(width);
        hints[8] = std::uint32_t(height);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NORMAL_HINTS,
                        XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);

    const xcb_font_t font = xcb_generate_id(c);
    xcb_open_font(c, font, 5, "fixed");
    const xcb_gcontext_t gc = xcb_generate_id(c);
    const std::uint32_t gcValues[] = {screen->white_pixel, 0x2a6fb0, font};
    xcb_create_gc(c, gc, w, XCB_GC_FOREGROUND | XCB_GC_BACKGROUND | XCB_GC_FONT, gcValues);

    xcb_map_window(c, w);
    xcb_flush(c);
    bool announced = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        const auto type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !announced) {
            std::printf("%u\n", w);
            std::fflush(stdout);
            announced = true;
        } else if (type == XCB_EXPOSE) {
            const std::string label = title + " (" + std::to_string(pid) + ")";
            xcb_image_text_8(c, label.size(), w, gc, 12, 20, label.c_str());
            xcb_flush(c);
        }
        std::free(event);
    }
    xcb_disconnect(c);
    return 0;
}
