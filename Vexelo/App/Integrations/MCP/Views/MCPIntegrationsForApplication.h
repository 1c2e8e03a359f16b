#pragma once

// The application's one MCP installer and one skill installer, shared by every window that asks
// while one is alive.

#include <memory>

#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"

namespace vexelo {

std::shared_ptr<VexelMCPInstallManager> applicationMCPInstallManager();
std::shared_ptr<VexelAgentSkillManager> applicationAgentSkillManager();

}  // namespace vexelo
