/*
 * Turns install states and skill statuses into the words and button flags that the rows show. The
 * functions keep no state: a result follows from the arguments alone, so callers can ask again
 * whenever a state changes. Claude Code and Codex share their functions, while Cursor has its own
 * because its install is a link that the user confirms.
 */
#include "Vexelo/App/Integrations/MCP/VexelMCPTexts.h"

#include <filesystem>

namespace vexelo {

std::string displayName(VexelMCPClient client) {
    return client == VexelMCPClient::claudeCode ? "Claude Code" : "Codex";
}

std::string mcpClientStatusText(const VexelMCPClientInstallState& state, VexelMCPClient client,
                                const std::optional<std::string>& successMessage) {
    using Kind = VexelMCPClientInstallState::Kind;
    const std::string name = displayName(client);
    switch (state.kind) {
        case Kind::checking:
            return "Checking " + name + "…";
        case Kind::unavailable:
            return name + " is unavailable.";
        case Kind::notInstalled:
            return client == VexelMCPClient::claudeCode
                       ? "Install Vexelo for every Claude Code project."
                       : "Install Vexelo for Codex.";
        case Kind::installing:
            return "Installing Vexelo for " + name + "…";
        case Kind::awaitingConfirmation:
            return "Confirm the installation in " + name + ".";
        case Kind::installed:
            // The message left by an install wins; a registration that a refresh merely found may
            // have none and gets the general sentence.
            return successMessage ? *successMessage
                                  : "Installed. Start a new " + name + " session to load it.";
        case Kind::failed:
            return "Could not install for " + name + ": " + state.message;
    }
    // Reached just for a value outside the enumerators. With no default case, a compiler can warn
    // when a new kind is left out above.
    return {};
}

std::string cursorStatusText(const VexelMCPClientInstallState& state) {
    using Kind = VexelMCPClientInstallState::Kind;
    switch (state.kind) {
        case Kind::checking:
            return "Checking Cursor…";
        case Kind::unavailable:
            return "Cursor is not installed. Install and launch Cursor first.";
        case Kind::notInstalled:
            return "Open Cursor's one-click installer for the Vexelo tools.";
        case Kind::installing:
            return "Opening Cursor…";
        case Kind::awaitingConfirmation:
            return "Confirm the installation in Cursor, then start a new agent session.";
        case Kind::installed:
            return "Installed for Cursor.";
        case Kind::failed:
            return "Could not open Cursor's installer: " + state.message;
    }
    return {};
}

bool mcpClientButtonEnabled(const VexelMCPClientInstallState& state) {
    using Kind = VexelMCPClientInstallState::Kind;
    return state.kind == Kind::unavailable || state.kind == Kind::notInstalled ||
           state.kind == Kind::installed || state.kind == Kind::failed;
}

// Unlike the other clients, Cursor can be tried again while it awaits confirmation, but not while
// it is unavailable, when no program was found to take the link.
bool cursorButtonEnabled(const VexelMCPClientInstallState& state) {
    using Kind = VexelMCPClientInstallState::Kind;
    return state.kind == Kind::notInstalled || state.kind == Kind::awaitingConfirmation ||
           state.kind == Kind::installed || state.kind == Kind::failed;
}

// A waiting update outranks the installed flag: installed with an update gives "Update", installed
// without one gives "Reinstall".
std::string agentSkillActionTitle(const VexelAgentSkillInstallStatus& status) {
    if (status.updateAvailable) return "Update";
    return status.isInstalled ? "Reinstall" : "Install";
}

bool agentSkillActionActive(const VexelAgentSkillInstallStatus& status) {
    return !status.isInstalled || status.updateAvailable;
}

// The value is treated as a plain path: "/home/me/skills/demo/SKILL.md" gives
// "/home/me/skills/demo".
std::string agentSkillFolderPath(const VexelAgentSkillInstallStatus& status) {
    return std::filesystem::path(status.destinationURL).parent_path().string();
}

std::string mcpClientRemovalCommand(VexelMCPClient client) {
    return client == VexelMCPClient::codex ? "codex mcp remove Vexelo"
                                           : "claude mcp remove Vexelo -s user";
}

std::string mcpClientRemovalHint(VexelMCPClient client) {
    return "To remove it, run: " + mcpClientRemovalCommand(client);
}

}  // namespace vexelo
