#pragma once

// The helper's endpoint: the three calls of its interface, each answered exactly once with the
// JSON of its reply or, when no JSON reply could be made, an error text; and the line form in
// which they cross the local socket:
//   request  {"method": "<method name>", "data": "<the request's JSON text>"}
//   reply    {"data": "<the reply's JSON text>"} or {"error": "<error text>"}
//
// Calls may come on several threads at once; each one runs its whole request, waits included,
// on its own thread, with a window system of its own, and shares only the trust state.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Vexelo/Foundation/Log.h"
#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"
#include "Vexelo/WindowHelper/Service/WindowResizeHelperService.h"

namespace vexelo {

struct WindowHelperReply {
    std::optional<std::string> data;
    std::optional<std::string> error;
    bool operator==(const WindowHelperReply&) const = default;
};

class WindowResizeXPCService {
public:
    // Makes the window system one call works through.
    using SystemFactory = std::function<std::unique_ptr<WindowHelperSystem>()>;

    explicit WindowResizeXPCService(SystemFactory systems);

    WindowHelperReply requestAccessibilityAccess();
    WindowHelperReply resizeWindow(std::string_view data);
    WindowHelperReply revealWindow(std::string_view data);

    // One request line in (without its line break), the reply line out (without one).
    std::string replyLine(std::string_view requestLine);

    // The endpoint's own log ("XPC").
    static const Logger& logger();

private:
    SystemFactory m_systems;
    WindowResizeHelperService::TrustState m_trust;
};

}  // namespace vexelo
