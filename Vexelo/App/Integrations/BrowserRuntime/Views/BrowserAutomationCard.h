#pragma once

// The Advanced tab's Browser Automation card.

#include "Vexelo/App/RecordingSettings/RecordingSettingsEnvironment.h"
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"

namespace vexelo {

QWidget* browserAutomationCard(const IntegrationCardContext& card, SettingsRefreshList& refresh);

}  // namespace vexelo
