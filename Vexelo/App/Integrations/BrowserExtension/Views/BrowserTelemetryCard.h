#pragma once

// The Advanced tab's Browser Telemetry card.

#include "Vexelo/App/RecordingSettings/RecordingSettingsEnvironment.h"
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"

namespace vexelo {

QWidget* browserTelemetryCard(const IntegrationCardContext& card, SettingsRefreshList& refresh);

}  // namespace vexelo
