#pragma once

// The Advanced tab's Agent API and Agent Demo Skill cards.

#include "Vexelo/App/RecordingSettings/RecordingSettingsEnvironment.h"
#include "Vexelo/App/RecordingSettings/Rows/Views/RecordingSettingsRows.h"

namespace vexelo {

QWidget* agentAPICard(const IntegrationCardContext& card, SettingsRefreshList& refresh);
QWidget* agentSkillCard(const IntegrationCardContext& card, SettingsRefreshList& refresh);

}  // namespace vexelo
