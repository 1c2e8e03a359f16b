#pragma once

// The rows' texts of the MCP clients and the agent demo skill.

#include <optional>
#include <string>

#include "Vexelo/App/Integrations/MCP/VexelAgentSkillManager.h"
#include "Vexelo/App/Integrations/MCP/VexelMCPInstallManager.h"

namespace vexelo {

// Claude Code's or Codex's row text.
std::string mcpClientStatusText(const VexelMCPClientInstallState& state, VexelMCPClient client,
                                const std::optional<std::string>& successMessage);
std::string cursorStatusText(const VexelMCPClientInstallState& state);
bool mcpClientButtonEnabled(const VexelMCPClientInstallState& state);
bool cursorButtonEnabled(const VexelMCPClientInstallState& state);
std::string displayName(VexelMCPClient client);
// How a user takes the registration out again, with the client's own command.
std::string mcpClientRemovalCommand(VexelMCPClient client);
std::string mcpClientRemovalHint(VexelMCPClient client);

// "Update", "Reinstall" or "Install".
std::string agentSkillActionTitle(const VexelAgentSkillInstallStatus& status);
bool agentSkillActionActive(const VexelAgentSkillInstallStatus& status);
// The skill's own folder: the destination without "SKILL.md".
std::string agentSkillFolderPath(const VexelAgentSkillInstallStatus& status);

}  // namespace vexelo
