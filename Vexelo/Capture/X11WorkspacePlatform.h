#pragma once

// The context collector's platform on X11, from the EWMH properties: the front application is
// the owner of _NET_ACTIVE_WINDOW, its bundle identifier the class of the window's WM_CLASS,
// its name the process name of _NET_WM_PID (the class when the process cannot be read). Safe to
// call from any thread.

#include <memory>
#include <mutex>
#include <string>

#include "Vexelo/Capture/WorkspacePlatform.h"

namespace vexelo {

class X11Workspace;

class X11WorkspacePlatform final : public WorkspacePlatform {
public:
    // An empty name means $DISPLAY.
    explicit X11WorkspacePlatform(std::string displayName = {});
    ~X11WorkspacePlatform() override;

    // Nothing also when the display is out of reach.
    std::optional<FrontmostApplication> frontmostApplication() override;
    std::optional<std::vector<WindowListEntry>> onScreenWindowList() override;

private:
    X11Workspace* workspace();

    std::mutex m_mutex;
    std::string m_displayName;
    std::unique_ptr<X11Workspace> m_workspace;
};

}  // namespace vexelo
