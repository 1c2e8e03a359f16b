#pragma once

// The front application and the on-screen windows of an X session, read from the EWMH
// properties a window manager keeps (the active window, the stacking client list, each
// window's process id, class, type, state and name). Without a window manager the root
// window's mapped children stand in for the client list.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vexelo {

class X11Connection;

struct X11ActiveApplication {
    // The class half of WM_CLASS ("Code", "firefox", "Gnome-terminal"), else its instance half.
    std::optional<std::string> wmClass;
    // /proc/<pid>/comm of _NET_WM_PID, when the process is on this machine and readable.
    std::optional<std::string> processName;
    std::optional<std::uint32_t> pid;
};

struct X11WindowEntry {
    std::optional<std::int64_t> pid;
    // 0 for normal and dialog windows; other values for docks, menus, tooltips, notifications,
    // utility panels and windows kept above or below the others.
    std::int64_t layer = 0;
    // _NET_WM_NAME, else WM_NAME, as UTF-8.
    std::optional<std::string> name;
};

class X11Workspace {
public:
    // Nothing when the display cannot be reached.
    static std::unique_ptr<X11Workspace> open(const std::string& displayName = {});
    ~X11Workspace();

    bool isConnected() const;

    // The application of _NET_ACTIVE_WINDOW; nothing when no window is active.
    std::optional<X11ActiveApplication> activeApplication();
    // Viewable windows front to back, desktop windows left out; nothing when the server does
    // not answer.
    std::optional<std::vector<X11WindowEntry>> onScreenWindows();

private:
    explicit X11Workspace(std::unique_ptr<X11Connection> x);
    std::unique_ptr<X11Connection> m_x;
};

}  // namespace vexelo
