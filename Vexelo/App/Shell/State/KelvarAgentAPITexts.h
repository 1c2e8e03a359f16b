#pragma once

// The texts the "Agent API" menu copies: where the MCP server program is, and the
// configurations that let a coding agent start it.

#include <QString>

namespace vexelo {

// VexelMCP beside the running program (bin/, where the build and the install put both).
QString mcpHelperProgramPath();

// {"mcpServers": {"Vexelo": {"command": path, "type": "stdio"}}}, pretty-printed with two blanks
// of indentation and a blank on each side of every colon, keys sorted, slashes not escaped, no
// line feed at the end.
QString mcpClientConfigText(const QString& programPath);

// "[mcp_servers.Vexelo]" and its command line, the path escaped for a basic TOML string.
QString codexMCPConfigText(const QString& programPath);

}  // namespace vexelo
