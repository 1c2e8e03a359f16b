#pragma once

// How VexelMCP is registered with each coding agent, as values: whether a configuration already
// names the server "Vexelo", and the configuration with the registration written in. Nothing
// here touches a file.
//
// Claude Code's "~/.claude.json" and Cursor's ".cursor/mcp.json" hold {"mcpServers": {name:
// {"type": "stdio", "command": path}}}; Codex's "~/.codex/config.toml" holds the table
// [mcp_servers.Vexelo] with its command line. Edits are spliced into the text so that whatever
// else the file holds comes back byte for byte; Codex's file is read with a TOML parser first,
// and the merged text is parsed again to prove that only the Vexelo entry changed. A UTF-8 byte
// order mark is read past and kept.

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexelo {

// A Claude Code file that cannot take the registration: not JSON, or not an object at its top.
class VexelMCPConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True when the JSON text is an object whose "mcpServers" object has a member named "Vexelo" in
// any letter case; false for no text and for anything unreadable.
bool hasServerEntry(const std::optional<std::string>& bytes);

// True when the TOML text's mcp_servers table has an entry named Vexelo in any letter case;
// false for text that is not TOML.
bool hasCodexSection(std::string_view text);

// The Claude Code file with "mcpServers"."Vexelo" (or the member of another letter case already
// there) set to the server entry; no text or an empty one gives a new file. Fails with
// VexelMCPConfigError, leaving nothing to write.
std::string mergedClaudeConfig(const std::optional<std::string>& bytes,
                               const std::string& helperPath);

// The Codex configuration with the Vexelo entry (every letter case, with its sub-tables)
// replaced where it first stands, or added at the end, or added to servers written inline.
// Fails with VexelMCPConfigError saying where a file that is not TOML broke, or why the entry
// cannot go in.
std::string mergedCodexConfig(std::string_view text, const std::string& helperPath);

// Cursor's one-click install link for the server entry.
std::optional<std::string> cursorInstallLink(const std::string& helperPath);

// The key line of the Codex table: the path as a TOML basic string.
std::string codexCommandLine(const std::string& helperPath);

}  // namespace vexelo
