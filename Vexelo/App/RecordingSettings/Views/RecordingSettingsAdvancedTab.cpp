// The advanced tab: the integrations' cards (each in its integration's Views folder), the debug
// overlay switch, the current editor file and the editor extension messages.

#include <QPointer>

#include "Vexelo/App/Integrations/BrowserExtension/Views/BrowserTelemetryCard.h"
#include "Vexelo/App/Integrations/BrowserRuntime/Views/BrowserAutomationCard.h"
#include "Vexelo/App/Integrations/EditorExtension/Views/EditorIntegrationCards.h"
#include "Vexelo/App/Integrations/MCP/Views/MCPIntegrationCards.h"
#include "Vexelo/App/RecordingSettings/IntegrationTexts.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsTexts.h"
#include "Vexelo/App/RecordingSettings/Views/RecordingSettingsCard.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/UI/Kit/KelvarPanels.h"
#include "Vexelo/UI/Kit/QtText.h"

namespace vexelo {

// Returns the column without a parent, so the caller has to place it in one. The closures below
// refer to the card's state and environment, which must outlive both the column and the refresh
// list.
QWidget* buildAdvancedSettings(RecordingSettingsCard& card, SettingsRefreshList& refresh) {
    RecordingWindowState& state = card.state();
    auto& env = card.environment();
    const IntegrationCardContext context{state, env, &card.settings(), &card};
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    layout->addWidget(editorBridgeSection(context, refresh));
    layout->addWidget(browserTelemetryCard(context, refresh));
    layout->addWidget(agentAPICard(context, refresh));
    layout->addWidget(ideAutomationCard(context, refresh));
    layout->addWidget(browserAutomationCard(context, refresh));
    layout->addWidget(agentSkillCard(context, refresh));
    // A copy of the environment's handle, which the closures below capture by value, so they do
    // not depend on this function's locals.
    auto manager = env.managers.editorExtensions;
    // Requested before the box is made, since its constructor reads the editor statuses at once
    // for the first signature.
    manager->refresh();
    auto* editors = new SettingsRebuildingBox(
        refresh, 12,
        [manager] {
            std::string signature;
            // The cards are rebuilt when an editor appears or goes, its installed version changes,
            // or its command line URL comes or goes. An editor "a" at version 1.2 with a URL gives
            // "a:1.2c;", and one with neither gives "a:-;". Anything else a card shows must follow
            // through its own refresh.
            for (const auto& status : foundEditors(manager->editorStatuses))
                signature += status.editor.editorID + ":" + status.installedVersion.value_or("-") +
                             (status.cliURL ? "c" : "") + ";";
            return signature;
        },
        [manager, context](QVBoxLayout* into, SettingsRefreshList& children) {
            // The list is read again at build time because this closure also runs long after this
            // function has returned. That is also why `context` is captured by copy.
            const auto found = foundEditors(manager->editorStatuses);
            // No editors means an empty signature; the box still builds on its first run, so the
            // caption appears.
            if (found.empty()) {
                into->addWidget(settingsCaption(qText(noEditorFoundText())));
                return;
            }
            for (const auto& status : found) {
                // Cards register in the box's own list, `children`, which is emptied on a rebuild.
                // In the outer `refresh` list their closures would outlive the deleted cards.
                auto* cell = editorExtensionCard(context, children, status);
                into->addWidget(cell);
            }
        });
    editors->setObjectName(QStringLiteral("editor-extension-cards"));
    layout->addWidget(editors);

    layout->addWidget(new SettingsDivider);
    auto* debug = settingsToggleRow(
        refresh, QStringLiteral("Show Context Debug Overlay"),
        [&state] { return state.showContextDebugOverlay(); },
        [&state](bool on) { state.setShowContextDebugOverlay(on); });
    layout->addWidget(debug);
    auto* file = settingsLiveLabel(
        refresh, SettingsFont::caption,
        [&env] {
            std::optional<std::string> path;
            // Both the bridge and its snapshot may be absent; `path` then stays empty and
            // currentEditorFileText decides what to show.
            if (env.ideBridge && env.ideBridge->latestSnapshot())
                path = env.ideBridge->latestSnapshot()->file;
            return qText(currentEditorFileText(path).value_or(""));
        },
        [] { return &KelvarPalette::textSecondary; }, false);
    file->setObjectName(QStringLiteral("current-editor-file"));
    // Lets the user select and copy the file name with the mouse.
    file->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(file);
    // The release summary, the install message and the error each have their own label, so one can
    // show or vanish without replacing another. They are read from the manager on each refresh.
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qText(remoteReleaseSummary(*manager).value_or("")); },
        [] { return &KelvarPalette::textSecondary; }, true));
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qText(manager->lastInstallMessage.value_or("")); },
        [] { return &KelvarPalette::textSecondary; }, true));
    layout->addWidget(settingsLiveLabel(
        refresh, SettingsFont::caption,
        [manager] { return qText(manager->lastErrorMessage.value_or("")); },
        [] { return &KelvarPalette::warning; }, true));
    return column;
}

}  // namespace vexelo
