#pragma once

// The application an agent was invoked from, as the desktop shows it: the owner of the active
// window (_NET_ACTIVE_WINDOW) and its front window big enough to record, so that the recording
// form preselects it. Answers VexelMCP's "vexelo_get_invoking_capture_context".

#include <cstdint>
#include <optional>
#include <string>

#include "Vexelo/Model/VexelJSONValue.h"

namespace vexelo {

struct VexelInvokingCaptureContext {
    // The window's number as decimal text, as the capture sources list names windows.
    std::optional<std::string> windowID;
    // WM_CLASS's class, as the capture sources list names applications.
    std::optional<std::string> appBundleID;
    // The process name of the window's owner, else its class.
    std::optional<std::string> appName;

    bool operator==(const VexelInvokingCaptureContext&) const = default;
    // {"windowID": ..., "appBundleID": ..., "appName": ...}, absent members left out.
    VexelJSONValue toJSONValue() const;
};

// On the X display `display` (empty: $DISPLAY); nothing when it cannot be reached, no window is
// active, or the active window is this program's own (process `ownPID`). The window is the first,
// front to back, of the application's viewable windows of at least 200 x 120 pixels.
std::optional<VexelInvokingCaptureContext> invokingCaptureContextOnDisplay(
    const std::string& display, std::int64_t ownPID);

}  // namespace vexelo
