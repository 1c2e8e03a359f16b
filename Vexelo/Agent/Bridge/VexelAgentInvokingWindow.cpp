/*
 * Takes the active application from one X11 connection and, when its process ID is known, opens a
 * second connection to walk the window stack for a window of that process. A step that fails after
 * the application is found ends the search with what has been gathered, so the caller can get
 * names without a windowID.
 */
#include "Vexelo/Agent/Bridge/VexelAgentInvokingWindow.h"

#include <map>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"
#include "Vexelo/Platform/X11/X11Workspace.h"

namespace vexelo {

VexelJSONValue VexelInvokingCaptureContext::toJSONValue() const {
    std::map<std::string, VexelJSONValue> members;
    if (windowID) members["windowID"] = VexelJSONValue::string(*windowID);
    if (appBundleID) members["appBundleID"] = VexelJSONValue::string(*appBundleID);
    if (appName) members["appName"] = VexelJSONValue::string(*appName);
    return VexelJSONValue::object(members);
}

std::optional<VexelInvokingCaptureContext> invokingCaptureContextOnDisplay(
    const std::string& display, std::int64_t ownPID) {
    const std::unique_ptr<X11Workspace> workspace = X11Workspace::open(display);
    if (!workspace || !workspace->isConnected()) return std::nullopt;
    const std::optional<X11ActiveApplication> application = workspace->activeApplication();
    if (!application) return std::nullopt;
    // The recording application itself is in front: no other window to prefer.
    if (application->pid && static_cast<std::int64_t>(*application->pid) == ownPID)
        return std::nullopt;

    VexelInvokingCaptureContext context;
    context.appBundleID = application->wmClass;
    context.appName = application->processName ? application->processName : application->wmClass;
    // Windows are matched by process ID below, so without one the answer carries just the names.
    if (!application->pid) return context;

    const std::unique_ptr<X11Connection> x = X11Connection::open(display);
    if (!x) return context;
    xcb_connection_t* c = x->connection();
    const auto stacking =
        takeProperty(c, requestProperty(c, x->root(), x->atom("_NET_CLIENT_LIST_STACKING")));
    if (!stacking) return context;
    const std::vector<std::uint32_t> bottomToTop = stacking->values32();
    // The property lists windows from the bottom of the stack up, so the walk runs in reverse and
    // the break below stops at the topmost match.
    for (auto window = bottomToTop.rbegin(); window != bottomToTop.rend(); ++window) {
        const std::optional<X11ClientWindow> client = x11ClientWindow(*x, *window);
        // The limits themselves pass: 200 x 120 is taken, 199 x 600 is skipped.
        if (!client || client->pid != application->pid || !client->isViewable ||
            client->isMinimized || client->width < 200 || client->height < 120)
            continue;
        context.windowID = std::to_string(client->window);
        break;
    }
    return context;
}

}  // namespace vexelo
