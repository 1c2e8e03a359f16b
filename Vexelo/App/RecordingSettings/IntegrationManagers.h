#pragma once

// What the integration panels of the advanced settings tab show and drive: the state of the
// browser-extension helper, the MCP client installer, the agent skill installer, the editor
// extension manager and the browser automation runtime. Each is an observable object on the main
// thread; the panels read its values, call its operations and redraw on `changed`.
//
// `unavailableIntegrationManagers()` gives managers that find nothing installed and answer every
// install with the reason it cannot be done here; the application's managers are the real ones
// (Integrations/).

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionManager.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"
#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

// The agent bridge as the "Agent API" card sees it.
struct AgentBridgeStatus {
    bool listenerReady = false;
    std::optional<std::string> listenerErrorDescription;
    bool operator==(const AgentBridgeStatus&) const = default;
};

struct IntegrationManagers {
    std::shared_ptr<BrowserExtensionManager> browserExtensions;
    std::shared_ptr<VexelMCPInstallManager> mcpInstaller;
    std::shared_ptr<VexelAgentSkillManager> agentSkills;
    std::shared_ptr<VexelExtensionManager> editorExtensions;
    std::shared_ptr<BrowserAutomationRuntimeManager> browserAutomation;
};

// Managers of a build that installs nothing: no browser or editor found, no MCP client or skill
// installed, no runtime; every install names the reason it does not happen.
// `copyText` puts a text on the clipboard, `openURL` hands an address to the desktop.
IntegrationManagers unavailableIntegrationManagers(
    std::function<void(const std::string&)> copyText = {},
    EditorExtensionEnvironment::Opener openURL = {});

}  // namespace vexelo
