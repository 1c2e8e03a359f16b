#pragma once

// The rules and texts of the integration panels: the editor bridge's chips and detail line, IDE
// automation, browser telemetry, the Agent API card with the MCP client configurations it copies,
// the agent demo skill, the browser automation runtime and the editor extension cards.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/App/Integrations/BrowserExtension/BrowserExtensionTexts.h"
#include "Vexelo/App/Integrations/BrowserRuntime/BrowserAutomationRuntimeTexts.h"
#include "Vexelo/App/Integrations/EditorExtension/EditorExtensionTexts.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPTexts.h"
#include "Vexelo/App/RecordingSettings/IntegrationManagers.h"
#include "Vexelo/Foundation/Date.h"
#include "Vexelo/Model/IDEBridgeEditorSnapshot.h"

namespace vexelo {

// A status chip: its text and whether it is lit.
struct SettingsChip {
    std::string text;
    bool active = false;
    bool operator==(const SettingsChip&) const = default;
};

// Editor bridge.
struct IDEBridgeStatusInputs {
    std::int64_t connectedEditorCount = 0;
    bool listenerReady = false;
    std::optional<std::string> listenerErrorDescription;
    std::optional<std::string> connectedExtensionVersion;
    std::optional<std::string> snapshotEditorName;
    bool hasSnapshot = false;
    std::optional<IDEBridgeEventType> lastEventType;
};
std::string ideBridgeStatusLabel(const IDEBridgeStatusInputs& inputs);
std::vector<SettingsChip> ideBridgeStatusChips(const IDEBridgeStatusInputs& inputs);
std::string ideBridgeStatusDetail(const IDEBridgeStatusInputs& inputs);
// "Ready", "Disabled", "Extension update required" for a connected editor whose extension
// cannot be driven, or "No editor connected".
SettingsChip ideAutomationChip(int connectedEditors, bool hasAutomationExtension,
                               bool automationEnabled);

// Browser telemetry.
struct BrowserTelemetryInputs {
    bool listenerReady = false;
    std::optional<std::string> listenerErrorDescription;
    std::optional<Date> latestEventAt;
    // The browser the latest event came from, and its kind.
    std::optional<std::string> latestEventBrowserName;
    std::optional<std::string> latestEventKind;
    // Whether an extension can be had here (its listing or the unpacked folder): without one
    // there is none to enable.
    bool extensionOffered = true;
};
SettingsChip browserTelemetryStatusChip(const BrowserTelemetryInputs& inputs, Date now);
std::string browserTelemetryStatusDetail(const BrowserTelemetryInputs& inputs, Date now);

// Agent API.
std::string agentAPIStatusDetail(const AgentBridgeStatus& status);

// Agent demo skill.
SettingsChip agentSkillInstalledChip(const std::vector<VexelAgentSkillInstallStatus>& statuses);

// Browser automation runtime (its chip and node line: BrowserAutomationRuntimeTexts.h).
// The message line: a failure's text (a warning), else the last message.
struct SettingsMessageLine {
    std::string text;
    bool isWarning = false;
    bool operator==(const SettingsMessageLine&) const = default;
};
std::optional<SettingsMessageLine> browserAutomationMessageLine(
    const BrowserAutomationRuntimeState& state, const std::optional<std::string>& lastMessage);
// An error before a status: the panels' message lines.
std::optional<SettingsMessageLine> settingsMessageLine(
    const std::optional<std::string>& errorMessage, const std::optional<std::string>& message);

// Editor extension cards (their states and sentences are the extension manager's).
SettingsChip editorExtensionBadgeChip(const EditorExtensionBadgeState& state);
// One open editor connection: the editor name of its latest snapshot and its announced version.
struct EditorConnectionInfo {
    std::optional<std::string> editorName;
    std::optional<std::string> version;
};
// The version of the first connection whose editor is this one (display name or an application
// name, in any letter case); none without such a connection.
std::optional<std::string> connectedExtensionVersion(
    const VexelSupportedEditor& editor, const std::vector<EditorConnectionInfo>& connections);
struct EditorExtensionInstallButton {
    std::string title;
    std::string symbol;
    bool operator==(const EditorExtensionInstallButton&) const = default;
};
EditorExtensionInstallButton bundledExtensionAction(const VexelEditorInstallStatus& status,
                                                    const VexelExtensionManager& manager);
bool canInstallBundledExtension(const VexelEditorInstallStatus& status,
                                const VexelExtensionManager& manager);
bool canRemoveEditorExtension(const VexelEditorInstallStatus& status,
                              const VexelExtensionManager& manager);
// Editors the cards are for: those found as an application or a command-line tool.
std::vector<VexelEditorInstallStatus> foundEditors(
    const std::vector<VexelEditorInstallStatus>& all);
// What stands in place of the cards when no editor was found; it names the editors it means, so
// that it is not read as being about the agent cards' install buttons above it.
std::string noEditorFoundText();

}  // namespace vexelo
