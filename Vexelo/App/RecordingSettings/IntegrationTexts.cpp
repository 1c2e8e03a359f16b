/*
 * Turns the state of the bridges, installers and runtime into the chips, button labels and
 * sentences the integration panels show. Values come in as arguments and a finished text or flag
 * goes out; nothing is kept between calls, so a panel has to ask again after a change. The order
 * of the tests in a function is its precedence: in the detail sentences a listener error comes
 * first, then a live connection, then whether the listener is ready. Chips and details share
 * helpers, so that the two agree about what counts as connected.
 */
#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"

namespace vexelo {

namespace {

// Works byte by byte on its own copy of the text, so it suits comparing names and not showing
// them. Outside ASCII the result depends on the C locale.
std::string lowercased(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An error that is present but empty counts as no error; otherwise the detail functions would
// return a blank sentence.
bool hasText(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The names are written to follow "Last event: " in the middle of a sentence, hence the lower
// case. A missing type reads as plain "event".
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
    // Reached just for a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new event type lacks a name.
    return "event";
}

}  // namespace

// An open connection outranks the listener flag: one editor with listenerReady false still gives
// "Connected".
std::string ideBridgeStatusLabel(const IDEBridgeStatusInputs& inputs) {
    if (inputs.connectedEditorCount > 0) return "Connected";
    return inputs.listenerReady ? "Waiting" : "Unavailable";
}

// The status chip always comes first; the other two follow when their data is there. For one
// connected editor with extension 1.2 and a snapshot from Cursor the row is "Connected",
// "Extension 1.2", "Cursor", all lit.
std::vector<SettingsChip> ideBridgeStatusChips(const IDEBridgeStatusInputs& inputs) {
    const bool connected = inputs.connectedEditorCount > 0;
    std::vector<SettingsChip> chips{{ideBridgeStatusLabel(inputs), connected}};
    if (inputs.connectedExtensionVersion)
        chips.push_back({"Extension " + *inputs.connectedExtensionVersion, true});
    // The name needs both the flag and a value, the same test the detail sentence uses. With no
    // editor connected the chip stays in the row but is unlit.
    if (inputs.hasSnapshot && inputs.snapshotEditorName)
        chips.push_back({*inputs.snapshotEditorName, connected});
    return chips;
}

// Answers in three steps: the listener's own error, then the two sentences for no connection, then
// the live sentence. The error wins even while editors are connected.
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

SettingsChip ideAutomationChip(int connectedEditors, bool hasAutomationExtension,
                               bool automationEnabled) {
    // An update can only be asked of an extension that is there.
    if (connectedEditors < 1) return {"No editor connected", false};
    if (!hasAutomationExtension) return {"Extension update required", false};
    return {automationEnabled ? "Ready" : "Disabled", automationEnabled};
}

// Lit by a recent event alone, whatever the listener flag says. Since the answer depends on now,
// it goes dark without any new input, and the caller must ask again with a later time to see that.
SettingsChip browserTelemetryStatusChip(const BrowserTelemetryInputs& inputs, Date now) {
    if (isRecentBrowserEvent(inputs.latestEventAt, now)) return {"Connected", true};
    return {inputs.listenerReady ? "Waiting" : "Unavailable", false};
}

std::string browserTelemetryStatusDetail(const BrowserTelemetryInputs& inputs, Date now) {
    if (hasText(inputs.listenerErrorDescription)) return *inputs.listenerErrorDescription;
    // Asks the chip rather than testing the time again, so the sentence and the chip cannot
    // disagree for the same inputs and the same now.
    if (browserTelemetryStatusChip(inputs, now).active)
        return "Receiving semantic browser events from " +
               inputs.latestEventBrowserName.value_or("your browser") +
               ". Last event: " + inputs.latestEventKind.value_or("event") + ".";
    // Tested before the plain listenerReady case, which would otherwise tell the user to enable an
    // extension that cannot be had.
    if (inputs.listenerReady && !inputs.extensionOffered)
        return "Vexelo is listening on localhost for browser telemetry extensions.";
    if (inputs.listenerReady)
        return "Vexelo is listening on localhost for browser telemetry extensions. Enable the "
               "Vexelo extension in Chrome or Chromium, then interact with a page to connect.";
    return "Vexelo could not start the local browser telemetry bridge.";
}

std::string agentAPIStatusDetail(const AgentBridgeStatus& status) {
    if (hasText(status.listenerErrorDescription)) return *status.listenerErrorDescription;
    if (status.listenerReady)
        return "Vexelo is ready for local agents. Add the bundled MCP helper to Cursor, Claude "
               "Code, or Codex, then use vexelo_ping to check the connection.";
    return "Vexelo could not start the local Agent API bridge.";
}

// Counts the entries marked installed: three statuses with two installed give "Installed for 2".
SettingsChip agentSkillInstalledChip(const std::vector<VexelAgentSkillInstallStatus>& statuses) {
    const auto installed = std::count_if(statuses.begin(), statuses.end(),
                                         [](const auto& status) { return status.isInstalled; });
    if (installed < 1) return {"Not installed", false};
    return {"Installed for " + std::to_string(installed), true};
}

// A failed state hides lastMessage, so an older success is not shown beside a new failure. In any
// other state the message appears without the warning mark.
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

// The version is used just for the connected state, and editorMissing just for the not installed
// one, where it tells an absent editor from one that merely lacks the extension.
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
    // The editor's names are lowered once here, and each connection's name is then compared whole,
    // not by prefix.
    std::vector<std::string> names{lowercased(editor.displayName)};
    for (const auto& name : editor.appNames) names.push_back(lowercased(name));
    for (const auto& connection : connections) {
        if (!connection.editorName) continue;
        const std::string name = lowercased(*connection.editorName);
        // The first match ends the search even when it announced no version; a later connection of
        // the same editor is not consulted.
        if (std::find(names.begin(), names.end(), name) != names.end()) return connection.version;
    }
    return std::nullopt;
}

// The tests run from most to least urgent: work under way on this editor, then no bundled
// extension, then the installed version against the bundled one.
EditorExtensionInstallButton bundledExtensionAction(const VexelEditorInstallStatus& status,
                                                    const VexelExtensionManager& manager) {
    // Compares IDs, so an operation on another editor leaves this button's title as it was;
    // canInstallBundledExtension is what turns the button off meanwhile.
    const bool busy = manager.activeEditorOperationID == status.editor.editorID;
    if (busy && manager.activeOperationKind == VexelExtensionManager::OperationKind::uninstall)
        return {"Removing…", "trash"};
    if (busy) return {"Installing…", "arrow.down.circle"};
    if (!manager.bundledExtension)
        return {"Unavailable",
                status.installedVersion ? "arrow.triangle.2.circlepath" : "arrow.down.circle"};
    if (!status.installedVersion) return {"Install", "arrow.down.circle"};
    // Tests for equality and does not order versions: 1.2 installed with 1.2 bundled gives
    // "Reinstall", any difference gives "Update".
    if (*status.installedVersion == manager.bundledExtension->version)
        return {"Reinstall", "arrow.triangle.2.circlepath"};
    return {"Update", "arrow.triangle.2.circlepath"};
}

// Needs something to install, a command-line tool, and no operation running on any editor, so one
// operation blocks the buttons of all cards.
bool canInstallBundledExtension(const VexelEditorInstallStatus& status,
                                const VexelExtensionManager& manager) {
    return manager.bundledExtension && status.cliURL && !manager.activeEditorOperationID;
}

// Does not ask for a bundled extension: an installed one can be removed even when there is nothing
// to put in its place.
bool canRemoveEditorExtension(const VexelEditorInstallStatus& status,
                              const VexelExtensionManager& manager) {
    return status.cliURL && status.installedVersion && !manager.activeEditorOperationID;
}

std::vector<VexelEditorInstallStatus> foundEditors(
    const std::vector<VexelEditorInstallStatus>& all) {
    std::vector<VexelEditorInstallStatus> found;
    for (const auto& status : all)
        if (status.appURL || status.cliURL) found.push_back(status);
    return found;
}

std::string noEditorFoundText() {
    const auto& editors = supportedEditors();
    std::string names;
    // The separator goes before each name, and the test for the first name comes first so that a
    // single editor gets none. Three names A, B, C become "A, B or C"; two become "A or B".
    for (std::size_t i = 0; i < editors.size(); ++i)
        names += (i == 0 ? "" : i + 1 == editors.size() ? " or " : ", ") + editors[i].displayName;
    return "No supported editor (" + names +
           ") detected yet: there is no editor to install the Vexelo editor extension in.";
}

}  // namespace vexelo
