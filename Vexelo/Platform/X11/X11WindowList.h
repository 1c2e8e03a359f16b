#pragma once

// The application windows of an X session as a source picker lists them: the window manager's
// _NET_CLIENT_LIST, or, without a window manager, the root window's children. Unlike
// X11Workspace's on-screen list it keeps unmapped and minimised windows, with their state.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class X11Connection;

struct X11ClientWindow {
    std::uint32_t window = 0;
    // _NET_WM_NAME, else WM_NAME, as UTF-8; nothing when the window has neither.
    std::optional<std::string> title;
    // Pixels in root coordinates, origin top-left; the client area without decorations.
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool isViewable = false;
    // _NET_WM_STATE_HIDDEN or an iconic WM_STATE.
    bool isMinimized = false;
    std::optional<std::uint32_t> pid;
    // The two halves of WM_CLASS.
    std::optional<std::string> wmInstance;
    std::optional<std::string> wmClass;
};

// Nothing when the server does not answer.
std::optional<std::vector<X11ClientWindow>> x11ClientWindows(X11Connection& x);

// The one window, read the same way; nothing when it is gone.
std::optional<X11ClientWindow> x11ClientWindow(X11Connection& x, std::uint32_t window);

// /proc/<pid>/comm, when the process is on this machine and readable.
std::optional<std::string> x11ProcessName(std::uint32_t pid);

// Whether the process is known to have ended on this machine: no such process, or one that has
// exited and waits to be reaped.
bool x11ProcessHasEnded(std::uint32_t pid);

}  // namespace vexelo
