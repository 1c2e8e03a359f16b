#pragma once

// Publishing the bridge's address and launch token where the MCP program looks for them. The
// token lets any process that reads it drive the application, so the file is the user's alone:
// 0600, in a folder that is 0700 and the user's own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vexelo::VexelAgentEndpointFiles {

struct Descriptor {
    std::string host;
    std::uint16_t port = 0;
    std::string token;
    // The X display the application shows its windows on (and the file of its access cookie),
    // for the programs VexelMCP starts on the user's desktop: MCP clients start VexelMCP without
    // them in its environment.
    std::optional<std::string> display;
    std::optional<std::string> xauthority;

    bool operator==(const Descriptor&) const = default;
};

// The descriptor of the bridge at `host` and `port`, with the display this process shows its
// windows on.
Descriptor descriptorOfThisProcess(std::string host, std::uint16_t port, std::string token);

// Creates the folders of VexelAgentEndpoint::agentAPIDirectory(home) that are missing (0700),
// makes the AgentAPI folder 0700, and replaces "agent-bridge.json" atomically with a 0600 file
// holding {"host", "port", "token"} and, when known, "display" and "xauthority". Throws
// std::runtime_error when the AgentAPI folder is a symbolic link or someone else's, or when a
// folder or the file cannot be written.
void writeDescriptor(const std::filesystem::path& home, const Descriptor& descriptor);

}  // namespace vexelo::VexelAgentEndpointFiles
