#pragma once

// The table of the bridge's 61 methods (60 of the agent's tools, one for VexelMCP's own use): each
// reads its parameters from the request, calls its handler and answers the handler's result as
// JSON. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "Vexelo/Agent/Bridge/VexelAgentDispatchTypes.h"

namespace vexelo {

class VexelAgentSessionManager;
class VexelProjectWindowRegistry;
class MenuBarState;
class IDEBridge;

struct VexelAgentMethodServices {
    VexelAgentSessionManager* sessions = nullptr;
    VexelProjectWindowRegistry* windows = nullptr;
    MenuBarState* menuBar = nullptr;
    // Absent: the editor methods fail as with no editor connected.
    IDEBridge* editor = nullptr;
    std::string bundleIdentifier = "unknown";
    // The application in front and its window, for the recording form; absent: none.
    std::function<std::optional<VexelJSONValue>()> invokingCaptureContext;
};

// Answers through `completion` exactly once, unless the call was held for a window still reading
// its package and its caller had gone by its turn (VexelAgentHeldCalls): then never.
void dispatchAgentMethod(const VexelAgentMethodServices& services, const std::string& method,
                         const std::optional<VexelJSONValue>& params,
                         VexelAgentDispatchCompletion completion);

// The names, in matching order, for the table's own test.
const std::vector<std::string>& agentMethodNames();

}  // namespace vexelo
