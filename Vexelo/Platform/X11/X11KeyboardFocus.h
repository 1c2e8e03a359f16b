#pragma once

// Where typed keys go on an X display, and which of its windows belong to one process: the
// window manager's active window (_NET_ACTIVE_WINDOW), or without one the server's input focus,
// taken up to its top-level window; a process's windows by the _NET_WM_PID of their clients, the
// windows the manager lists (_NET_CLIENT_LIST) or marks (WM_STATE) at whatever depth below its
// frame it puts them.

#include <cstdint>
#include <optional>
#include <vector>

namespace vexelo {

class X11Connection;

// Pixels in root coordinates, origin top-left.
struct X11WindowRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const X11WindowRect&) const = default;
};

struct X11StackedWindow {
    X11WindowRect rect;
    bool isOwn = false;

    bool operator==(const X11StackedWindow&) const = default;
};

struct X11KeyboardFocus {
    // The top-level window (with its frame) the keys go to; nothing when the server names none
    // (no focus, or the focus follows the pointer).
    std::optional<X11WindowRect> focusedWindow;
    // The focused window is one of `pid`'s.
    bool focusedIsOwn = false;
    // The viewable top-level windows of `pid`, frames included, bottom of the stack first.
    std::vector<X11WindowRect> ownWindows;
    // Every viewable top-level window, frames included, bottom of the stack first.
    std::vector<X11StackedWindow> windows;

    bool operator==(const X11KeyboardFocus&) const = default;
};

// A few round trips, whatever the number of windows; nothing when the server does not answer.
std::optional<X11KeyboardFocus> x11KeyboardFocus(X11Connection& x, std::uint32_t pid);

}  // namespace vexelo
