#pragma once

// The Advanced tab's editor parts: the editor bridge's chips and line, the IDE Automation card,
// and the editor extension's card of one editor.

#include "Vexelo/App/Integrations/EditorExtension/VexelExtensionManager.h"
#include "Vexelo/App/RecordingSettings/RecordingSettingsEnvironment.h"
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"

namespace vexelo {

QWidget* editorBridgeSection(const IntegrationCardContext& card, SettingsRefreshList& refresh);
QWidget* ideAutomationCard(const IntegrationCardContext& card, SettingsRefreshList& refresh);
QWidget* editorExtensionCard(const IntegrationCardContext& card, SettingsRefreshList& refresh,
                             const VexelEditorInstallStatus& status);

}  // namespace vexelo
