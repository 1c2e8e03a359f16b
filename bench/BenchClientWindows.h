/*
 * Fills an X display with plain titled windows and publishes them on the root, so code that lists
 * client windows finds a known number of them without a window manager. One connection creates
 * everything, and the caller owns it: closing it removes the windows. The function returns only
 * after the server has handled all its requests.
 */
#pragma once

// Client windows for the source-listing benches: `count` mapped windows of this process, each
// with a title, a class and a process id, listed in the root's _NET_CLIENT_LIST. The windows
// live as long as the connection returned.

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace vexelo::bench {

// Waits for the server's reply on every call, and creates the atom if the name is new. Without a
// reply it returns XCB_ATOM_NONE.
inline xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

inline xcb_connection_t* addClientWindows(const std::string& display, int count,
                                          const std::string& titlePrefix) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<xcb_window_t> clients;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        // Values must follow the order of the mask bits: background pixel, then override-redirect,
        // which keeps a window manager from taking the window over.
        const std::uint32_t values[] = {0x336699u + std::uint32_t(i), 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, std::int16_t(i * 20),
                          std::int16_t(i * 10), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        const std::string title = titlePrefix + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_NAME"),
                            internAtom(c, "UTF8_STRING"), 8, std::uint32_t(title.size()),
                            title.data());
        // The explicit length keeps the embedded zero bytes; WM_CLASS is two zero-terminated
        // strings in a row.
        const std::string wmClass = std::string("app\0App\0", 8);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.data());
        const auto pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        clients.push_back(w);
    }
    // Replaces the whole list, so a second call on one display leaves only its own windows listed.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, internAtom(c, "_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, std::uint32_t(clients.size()), clients.data());
    // The reply itself is unused; waiting for it ensures the earlier requests were processed.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return c;
}

}  // namespace vexelo::bench
