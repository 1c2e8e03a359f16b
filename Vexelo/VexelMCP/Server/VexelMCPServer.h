#pragma once

// The MCP server on a pair of file descriptors: reads the client's messages one at a time,
// answers "initialize", "ping", "tools/list" and "tools/call", and writes each response as one
// compact line before it reads the next message. Only protocol lines go to the output.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "Vexelo/VexelMCP/Server/AgentBridgeClient.h"
#include "Vexelo/VexelMCP/Server/MCPMessageReader.h"

namespace vexelo {

class VexelMCPServer {
public:
    struct Options {
        std::filesystem::path home;
        std::filesystem::path editPlanContract;
        BridgeTimeLimits bridgeLimits;
        std::size_t maximumMessageBytes = MCPMessageReader::defaultMaximumMessageBytes;
        // The settle wait after a recorded interaction; tests shorten it.
        std::function<void()> settle;
    };

    VexelMCPServer(int input, int output, Options options);

    // Reads and answers messages until input ends.
    void runLoop();

    // The response to one message, or nothing for a notification.
    std::optional<MCPResponse> handleRequest(const MCPRequest& request);
    MCPResponse callTool(const MCPRequest& request);
    // The arguments unchanged when they pass the tool's schema; throws MCPToolArgumentError.
    JSONValue validateToolArguments(const std::string& name, const JSONValue& arguments) const;

    // One bridge round trip under the method's time limit.
    JSONValue callBridge(const std::string& method, const JSONValue& params, BridgeWait wait) const;

    bool clientSupportsElicitation() const { return m_clientSupportsElicitation; }

    static constexpr const char* defaultProtocolVersion = "2025-06-18";

private:
    JSONValue initialize(const std::optional<JSONValue>& params);
    JSONValue runTool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue callIDETool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue recordDirectInteraction(const ToolCatalogueEntry& tool, const std::string& detail,
                                      const std::function<JSONValue()>& work,
                                      const std::function<bool(const JSONValue&)>& resultIsError);
    void writeResponse(const MCPResponse& response);
    void writeLine(const std::string& line);

    int m_output;
    MCPMessageReader m_reader;
    Options m_options;
    AgentBridgeClient m_bridge;
    bool m_clientSupportsElicitation = false;
};

bool ideResultIsError(const JSONValue& result);
bool browserResultIsError(const std::string& toolName, const JSONValue& result);

}  // namespace vexelo
