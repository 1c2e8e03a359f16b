#pragma once

// What the integration panels of the advanced settings tab show and drive: the state of the
// browser-extension helper, the MCP client installer, the agent skill installer, the editor
// extension manager and the browser automation runtime. Each is an observable object on the main
// thread; the panels read its values, call its operations and redraw on `changed`.
//
// `unavailableIntegrationManagers()` gives managers that find nothing installed and answer every
// install with the reason it cannot be done here.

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
#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

// The editor extension.
struct VexelSupportedEditor {
    std::string editorID;
    std::string displayName;
    std::vector<std::string> appNames;
    std::vector<std::string> cliNames;
    std::optional<std::string> extensionDirectoryPath;
    std::optional<std::string> extensionDeepLinkScheme;
    bool operator==(const VexelSupportedEditor&) const = default;
};

struct VexelEditorInstallStatus {
    VexelSupportedEditor editor;
    std::optional<std::string> appURL;
    std::optional<std::string> cliURL;
    std::optional<std::string> installedVersion;
    bool operator==(const VexelEditorInstallStatus&) const = default;
};

struct BundledVexelExtensionInfo {
    std::string version;
    std::string vsixPath;
    bool operator==(const BundledVexelExtensionInfo&) const = default;
};

class VexelExtensionManager : public QObject {
    Q_OBJECT
public:
    enum class OperationKind { install, uninstall };
    using QObject::QObject;
    std::optional<BundledVexelExtensionInfo> bundledExtension;
    std::vector<VexelEditorInstallStatus> editorStatuses;
    std::optional<std::string> activeEditorOperationID;
    std::optional<OperationKind> activeOperationKind;
    std::optional<std::string> lastInstallMessage;
    std::optional<std::string> lastErrorMessage;
    // The newest release on the public registry, once known.
    std::optional<std::string> remoteReleaseVersion;

    virtual void openExtensionPage(const std::string& editorID) = 0;
    virtual void installBundledExtension(const std::string& editorID) = 0;
    virtual void copyInstallCommand(const std::string& editorID) = 0;
    virtual void uninstallExtension(const std::string& editorID) = 0;

Q_SIGNALS:
    void changed();
};

// The browser automation runtime.
struct BrowserAutomationRuntimeDescriptor {
    std::string version;
    std::int64_t protocolVersion = 0;
    std::string architecture;
    std::string nodePath;
    bool enabled = false;
    Date installedAt;
    bool operator==(const BrowserAutomationRuntimeDescriptor&) const = default;
};

struct BrowserAutomationRuntimeState {
    enum class Kind { installed, updateRequired, failed, notInstalled, downloading };
    Kind kind = Kind::notInstalled;
    bool enabled = false;  // of `installed`
    std::string text;      // the installed version of `updateRequired`, the message of `failed`
    bool operator==(const BrowserAutomationRuntimeState&) const = default;
};

inline constexpr const char* pinnedBrowserAutomationNodeVersion = "24.13.0";

class BrowserAutomationRuntimeManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    BrowserAutomationRuntimeState state;
    std::optional<BrowserAutomationRuntimeDescriptor> descriptor;
    std::optional<std::string> lastMessage;

    virtual void load() = 0;
    // Calls `done` on the main thread when the install has ended, however it ended.
    virtual void install(std::function<void()> done) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void remove() = 0;
    virtual std::optional<std::int64_t> installedNodeSize() const = 0;

Q_SIGNALS:
    void changed();
};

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
    std::function<void(const std::string&)> openURL = {});

}  // namespace vexelo
