#pragma once

// What the integration panels of the advanced settings tab show and drive: the state of the
// browser-extension helper, the MCP client installer, the agent skill installer, the editor
// extension manager and the browser automation runtime. Each is an observable object on the main
// thread; the panels read its values, call its operations and redraw on `changed`.
//
// `unavailableIntegrationManagers()` gives managers that find nothing installed and answer every
// install with the reason it cannot be done here, and an editor extension manager that looks
// nowhere; the application's runtime and editor extension managers are the real ones
// (Integrations/BrowserRuntime, Integrations/EditorExtension).

#include <QObject>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h"
#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"
#include "Vexelo/Foundation/Date.h"

namespace vexelo {

// Browser telemetry extensions.
enum class BrowserTelemetryBrowser { safari, chrome };
std::string displayName(BrowserTelemetryBrowser browser);

struct BrowserInstallAvailability {
    enum class Kind { webStore, localDevelopment, safariSettings, unavailable };
    Kind kind = Kind::unavailable;
    // The store listing or the unpacked extension folder.
    std::string url;
    bool operator==(const BrowserInstallAvailability&) const = default;
};

class BrowserExtensionManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Found browsers' application paths.
    std::map<BrowserTelemetryBrowser, std::string> appURLs;
    std::optional<std::string> lastErrorMessage;
    std::optional<std::string> lastStatusMessage;

    // Safari before Chrome, only those found.
    std::vector<BrowserTelemetryBrowser> installedBrowsers() const;
    virtual BrowserInstallAvailability installAvailability(
        BrowserTelemetryBrowser browser) const = 0;
    virtual void refresh() = 0;
    virtual void performInstallAction(BrowserTelemetryBrowser browser) = 0;

Q_SIGNALS:
    void changed();
};

// MCP clients.
struct VexelMCPClientInstallState {
    enum class Kind {
        failed,
        checking,
        unavailable,
        notInstalled,
        installing,
        awaitingConfirmation,
        installed
    };
    Kind kind = Kind::checking;
    std::string message;  // of `failed`
    static VexelMCPClientInstallState of(Kind kind) { return {kind, {}}; }
    static VexelMCPClientInstallState failedWith(std::string text) {
        return {Kind::failed, std::move(text)};
    }
    bool operator==(const VexelMCPClientInstallState&) const = default;
};

enum class VexelMCPClient { claudeCode, codex };

class VexelMCPInstallManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    VexelMCPClientInstallState claudeState;
    VexelMCPClientInstallState codexState;
    VexelMCPClientInstallState cursorState;
    std::optional<std::string> claudeSuccessMessage;
    std::optional<std::string> codexSuccessMessage;

    virtual void refreshStatuses() = 0;
    virtual void install(VexelMCPClient client, const std::string& helperPath) = 0;
    virtual void installInCursor(const std::string& helperPath) = 0;

Q_SIGNALS:
    void changed();
};

// The agent demo skill.
enum class VexelAgentSkillClient { cursor, claude, codex };
std::string displayName(VexelAgentSkillClient client);

struct VexelAgentSkillInstallStatus {
    VexelAgentSkillClient client = VexelAgentSkillClient::cursor;
    // "SKILL.md" in the client's "record-vexelo-demo" skill folder.
    std::string destinationURL;
    bool isInstalled = false;
    bool updateAvailable = false;
    bool operator==(const VexelAgentSkillInstallStatus&) const = default;
};

class VexelAgentSkillManager : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    std::vector<VexelAgentSkillInstallStatus> statuses;
    std::optional<std::string> lastMessage;
    std::optional<std::string> lastErrorMessage;

    virtual void refreshStatuses() = 0;
    virtual void install(VexelAgentSkillClient client) = 0;

Q_SIGNALS:
    void changed();
};

// The browser automation runtime: Integrations/BrowserRuntime/BrowserAutomationRuntimeManager.h.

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
