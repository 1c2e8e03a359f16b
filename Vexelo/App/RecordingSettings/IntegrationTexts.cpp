#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"

namespace vexelo {

namespace {

std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

std::string ideEventName(const std::optional<IDEBridgeEventType>& type) {
    if (!type) return "event";
    switch (*type) {
        case IDEBridgeEventType::activeEditorChanged:
            return "active editor changed";
        case IDEBridgeEventType::cursorMove:
            return "cursor move";
        case IDEBridgeEventType::selection:
            return "selection change";
        case IDEBridgeEventType::visibleRange:
            return "visible range change";
        case IDEBridgeEventType::editorFocus:
            return "editor focus";
        case IDEBridgeEventType::editorBlur:
            return "editor blur";
    }
    return "event";
}

// Dotted numbers compared part by part ("1.10.0" after "1.9.2"); a part that is not a number
// counts as 0.
bool versionIsNewer(const std::string& candidate, const std::string& than) {
    auto parts = [](const std::string& text) {
        std::vector<long long> numbers;
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t dot = text.find('.', start);
            const std::string part =
                text.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
            long long value = 0;
            for (const char c : part) {
                if (!std::isdigit(static_cast<unsigned char>(c))) break;
                value = value * 10 + (c - '0');
            }
            numbers.push_back(value);
            if (dot == std::string::npos) break;
            start = dot + 1;
        }
        return numbers;
    };
    auto a = parts(candidate);
    auto b = parts(than);
    const std::size_t n = std::max(a.size(), b.size());
    a.resize(n, 0);
    b.resize(n, 0);
    return a > b;
}

}  // namespace

std::string ideBridgeStatusLabel(const IDEBridgeStatusInputs& inputs) {
    if (inputs.connectedEditorCount > 0) return "Connected";
    return inputs.listenerReady ? "Waiting" : "Unavailable";
}

std::vector<SettingsChip> ideBridgeStatusChips(const IDEBridgeStatusInputs& inputs) {
    const bool connected = inputs.connectedEditorCount > 0;
    std::vector<SettingsChip> chips{{ideBridgeStatusLabel(inputs), connected}};
    if (inputs.connectedExtensionVersion)
        chips.push_back({"Extension " + *inputs.connectedExtensionVersion, true});
    if (inputs.hasSnapshot && inputs.snapshotEditorName)
        chips.push_back({*inputs.snapshotEditorName, connected});
    return chips;
}

std::string ideBridgeStatusDetail(const IDEBridgeStatusInputs& inputs) {
    if (hasText(inputs.listenerErrorDescription)) return *inputs.listenerErrorDescription;
    if (inputs.connectedEditorCount < 1)
        return inputs.listenerReady
                   ? "Vexelo is listening for local editor connections. Open Cursor, VS Code, or "
                     "Devin with the Vexelo extension to send IDE metadata."
                   : "Vexelo could not start the local IDE bridge.";
    const std::string editor = inputs.hasSnapshot && inputs.snapshotEditorName
                                   ? *inputs.snapshotEditorName
                                   : std::string("your editor");
    return "Receiving live editor context from " + editor +
           ". Last event: " + ideEventName(inputs.lastEventType) + ".";
}

SettingsChip ideAutomationChip(bool hasAutomationExtension, bool automationEnabled) {
    if (!hasAutomationExtension) return {"Extension update required", false};
    return {automationEnabled ? "Ready" : "Disabled", automationEnabled};
}

SettingsChip browserTelemetryStatusChip(const BrowserTelemetryInputs& inputs, Date now) {
    if (isRecentBrowserEvent(inputs.latestEventAt, now)) return {"Connected", true};
    return {inputs.listenerReady ? "Waiting" : "Unavailable", false};
}

std::string browserTelemetryStatusDetail(const BrowserTelemetryInputs& inputs, Date now) {
    if (hasText(inputs.listenerErrorDescription)) return *inputs.listenerErrorDescription;
    if (browserTelemetryStatusChip(inputs, now).active)
        return "Receiving semantic browser events from " +
               inputs.latestEventBrowserName.value_or("your browser") +
               ". Last event: " + inputs.latestEventKind.value_or("event") + ".";
    if (inputs.listenerReady)
        return "Vexelo is listening on localhost for browser telemetry extensions. Enable the "
               "Safari or Chrome extension, then interact with a page to connect.";
    return "Vexelo could not start the local browser telemetry bridge.";
}

std::string agentAPIStatusDetail(const AgentBridgeStatus& status) {
    if (hasText(status.listenerErrorDescription)) return *status.listenerErrorDescription;
    if (status.listenerReady)
        return "Vexelo is ready for local agents. Add the bundled MCP helper to Cursor, Claude "
               "Code, or Codex, then use vexelo_ping to check the connection.";
    return "Vexelo could not start the local Agent API bridge.";
}

SettingsChip agentSkillInstalledChip(const std::vector<VexelAgentSkillInstallStatus>& statuses) {
    const auto installed = std::count_if(statuses.begin(), statuses.end(),
                                         [](const auto& status) { return status.isInstalled; });
    if (installed < 1) return {"Not installed", false};
    return {"Installed for " + std::to_string(installed), true};
}

std::string browserAutomationStatusLabel(const BrowserAutomationRuntimeState& state) {
    using Kind = BrowserAutomationRuntimeState::Kind;
    switch (state.kind) {
        case Kind::installed:
            return state.enabled ? "Enabled" : "Disabled";
        case Kind::updateRequired:
            return "Update required";
        case Kind::failed:
            return "Needs attention";
        case Kind::notInstalled:
            return "Not installed";
        case Kind::downloading:
            return "Installing";
    }
    return {};
}

bool browserAutomationChipActive(const std::optional<BrowserAutomationRuntimeDescriptor>& d) {
    return d && d->enabled;
}

std::string fileSizeText(std::int64_t bytes) {
    if (bytes == 1) return "1 byte";
    if (bytes < 1000) return std::to_string(bytes) + " bytes";
    static constexpr const char* units[] = {"KB", "MB", "GB", "TB", "PB"};
    double value = double(bytes);
    int unit = -1;
    while (value >= 1000 && unit < 4) {
        value /= 1000;
        ++unit;
    }
    char text[32];
    // Kilobytes whole, larger units with one decimal, as file sizes are usually shown.
    if (unit == 0)
        std::snprintf(text, sizeof text, "%.0f %s", value, units[unit]);
    else
        std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
    return text;
}

std::optional<std::string> browserAutomationNodeLine(
    const std::optional<BrowserAutomationRuntimeDescriptor>& descriptor,
    std::optional<std::int64_t> nodeSize) {
    if (!descriptor || !nodeSize) return std::nullopt;
    return "Node " + descriptor->version + " · " + fileSizeText(*nodeSize);
}

std::optional<SettingsMessageLine> browserAutomationMessageLine(
    const BrowserAutomationRuntimeState& state, const std::optional<std::string>& lastMessage) {
    if (state.kind == BrowserAutomationRuntimeState::Kind::failed)
        return SettingsMessageLine{state.text, true};
    if (lastMessage) return SettingsMessageLine{*lastMessage, false};
    return std::nullopt;
}

std::optional<SettingsMessageLine> settingsMessageLine(
    const std::optional<std::string>& errorMessage, const std::optional<std::string>& message) {
    if (errorMessage) return SettingsMessageLine{*errorMessage, true};
    if (message) return SettingsMessageLine{*message, false};
    return std::nullopt;
}

EditorExtensionBadgeState editorExtensionBadgeState(
    const std::optional<std::string>& connectedVersion,
    const std::optional<std::string>& installedVersion, bool editorFound) {
    using Kind = EditorExtensionBadgeState::Kind;
    if (hasText(connectedVersion)) return {Kind::connected, *connectedVersion, false};
    if (hasText(installedVersion)) return {Kind::onDisk, *installedVersion, false};
    return {Kind::notInstalled, {}, !editorFound};
}

std::string editorExtensionStatusSentence(const std::string& name,
                                          const EditorExtensionBadgeState& state) {
    using Kind = EditorExtensionBadgeState::Kind;
    switch (state.kind) {
        case Kind::connected:
            return name + " is connected and running Vexelo " + state.version + ".";
        case Kind::onDisk:
            return "Vexelo " + state.version + " is on disk for " + name +
                   " but is not connected. Reload the editor window, or install from Open VSX if "
                   "it is missing.";
        case Kind::notInstalled:
            if (state.editorMissing)
                return "Vexelo could not find a compatible " + name + " install.";
            return name +
                   " is installed. Add the Vexelo extension from Open VSX to stream editor "
                   "context.";
    }
    return {};
}

std::string editorExtensionNextStepSentence(const std::string& name,
                                            const EditorExtensionBadgeState& state) {
    const std::string reload = "reload the " + name + " window (Cmd+Shift+P → Reload Window)";
    if (state.kind == EditorExtensionBadgeState::Kind::connected)
        return "After a marketplace update, " + reload + " so the new build reconnects.";
    return "Install or update from Open VSX, then " + reload + " to connect.";
}

SettingsChip editorExtensionBadgeChip(const EditorExtensionBadgeState& state) {
    using Kind = EditorExtensionBadgeState::Kind;
    switch (state.kind) {
        case Kind::connected:
            return {"Connected " + state.version, true};
        case Kind::onDisk:
            return {"On disk", false};
        case Kind::notInstalled:
            return {state.editorMissing ? "Not Found" : "Detected", false};
    }
    return {};
}

std::optional<std::string> connectedExtensionVersion(
    const VexelSupportedEditor& editor, const std::vector<EditorConnectionInfo>& connections) {
    std::vector<std::string> names{lowercased(editor.displayName)};
    for (const auto& name : editor.appNames) names.push_back(lowercased(name));
    for (const auto& connection : connections) {
        if (!connection.editorName) continue;
        const std::string name = lowercased(*connection.editorName);
        if (std::find(names.begin(), names.end(), name) != names.end()) return connection.version;
    }
    return std::nullopt;
}

EditorExtensionInstallButton bundledExtensionAction(const VexelEditorInstallStatus& status,
                                                    const VexelExtensionManager& manager) {
    const bool busy = manager.activeEditorOperationID == status.editor.editorID;
    if (busy && manager.activeOperationKind == VexelExtensionManager::OperationKind::uninstall)
        return {"Removing…", "trash"};
    if (busy) return {"Installing…", "arrow.down.circle"};
    if (!manager.bundledExtension)
        return {"Unavailable",
                status.installedVersion ? "arrow.triangle.2.circlepath" : "arrow.down.circle"};
    if (!status.installedVersion) return {"Install", "arrow.down.circle"};
    if (*status.installedVersion == manager.bundledExtension->version)
        return {"Reinstall", "arrow.triangle.2.circlepath"};
    return {"Update", "arrow.triangle.2.circlepath"};
}

bool canInstallBundledExtension(const VexelEditorInstallStatus& status,
                                const VexelExtensionManager& manager) {
    return manager.bundledExtension && status.cliURL && !manager.activeEditorOperationID;
}

bool canRemoveEditorExtension(const VexelEditorInstallStatus& status,
                              const VexelExtensionManager& manager) {
    return status.cliURL && status.installedVersion && !manager.activeEditorOperationID;
}

std::optional<std::string> extensionPageURL(const VexelSupportedEditor& editor) {
    if (!editor.extensionDeepLinkScheme || editor.extensionDeepLinkScheme->empty())
        return std::nullopt;
    return *editor.extensionDeepLinkScheme + ":extension/vexelo.vexelo";
}

std::string publicListingHost() {
    return "open-vsx.org";
}

std::string publicListingURL() {
    return "https://" + publicListingHost() + "/extension/vexelo/vexelo";
}

std::optional<std::string> remoteReleaseSummary(const VexelExtensionManager& manager) {
    if (!manager.remoteReleaseVersion) return std::nullopt;
    if (manager.bundledExtension &&
        versionIsNewer(*manager.remoteReleaseVersion, manager.bundledExtension->version))
        return "Remote extension " + *manager.remoteReleaseVersion + " is newer than the bundled " +
               manager.bundledExtension->version + " release.";
    return "Bundled extension matches the latest remote release.";
}

std::vector<VexelEditorInstallStatus> foundEditors(
    const std::vector<VexelEditorInstallStatus>& all) {
    std::vector<VexelEditorInstallStatus> found;
    for (const auto& status : all)
        if (status.appURL || status.cliURL) found.push_back(status);
    return found;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

std::string editorExtensionInstallCommand(const std::string& cliPath,
                                          const std::string& extensionsFolder,
                                          const std::string& vsixPath) {
    return shellQuoted(cliPath) + " --extensions-dir " + shellQuoted(extensionsFolder) +
           " --install-extension " + shellQuoted(vsixPath);
}

EditorExtensionCommandOutcome editorExtensionCopyCommand(
    const VexelEditorInstallStatus& status,
    const std::optional<BundledVexelExtensionInfo>& bundledExtension) {
    const std::string& name = status.editor.displayName;
    if (!bundledExtension)
        return {std::nullopt, "Vexelo could not find the bundled Vexelo extension."};
    if (!status.cliURL)
        return {std::nullopt,
                name + " is not available for command-line install on this computer."};
    if (!status.editor.extensionDirectoryPath)
        return {std::nullopt, "Vexelo does not know where " + name + " stores extensions."};
    return {editorExtensionInstallCommand(*status.cliURL, *status.editor.extensionDirectoryPath,
                                          bundledExtension->vsixPath),
            "Copied " + name + " install command to the clipboard."};
}

}  // namespace vexelo
