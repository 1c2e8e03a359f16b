#pragma once

// The MCP server on a pair of file descriptors: reads the client's messages one at a time,
// answers "initialize", "ping", "tools/list" and "tools/call", and writes each response as one
// compact line before it reads the next message. Only protocol lines go to the output.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Vexelo/Foundation/Uuid.h"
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

    // The application the agent works in, to preselect its window as the recorded source.
    struct InvokingCaptureContext {
        std::optional<std::string> windowID;
        std::optional<std::string> appBundleID;
        std::optional<std::string> appName;
    };
    // The user's answers to the settings forms as the application's configuration payload;
    // throws when a form is declined, the client fails or the answers are unusable.
    JSONValue recordingSettingsForm(const JSONValue& sources,
                                    const std::optional<InvokingCaptureContext>& context);

private:
    JSONValue initialize(const std::optional<JSONValue>& params);
    JSONValue runTool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue callIDETool(const ToolCatalogueEntry& tool, const JSONValue& arguments);
    JSONValue recordDirectInteraction(const ToolCatalogueEntry& tool, const std::string& detail,
                                      const std::function<JSONValue()>& work,
                                      const std::function<bool(const JSONValue&)>& resultIsError);
    // The recording tools: the start, the visible window actions and the staged deliveries.
    struct ActiveWindowAction {
        Uuid id;
        std::string label;
        std::optional<std::string> detail;
    };
    JSONValue startRecording(const JSONValue& arguments);
    JSONValue beginWindowAction(const JSONValue& arguments);
    JSONValue endWindowAction(const JSONValue& arguments);
    JSONValue getFrameSnapshot(const JSONValue& arguments, BridgeWait wait);
    JSONValue exportProject(const JSONValue& arguments, BridgeWait wait);

    std::optional<InvokingCaptureContext> findInvokingCaptureContext() const;
    JSONValue elicitForm(const std::string& message, const JSONValue& properties);
    JSONValue elicit(const std::string& message, const JSONValue& schema);
    void writeClientRequest(const MCPClientRequest& request);

    void writeResponse(const MCPResponse& response);
    void writeLine(const std::string& line);

    int m_output;
    MCPMessageReader m_reader;
    Options m_options;
    AgentBridgeClient m_bridge;
    bool m_clientSupportsElicitation = false;
    std::optional<ActiveWindowAction> m_activeWindowAction;
};

// The tool result of a failed call: {"isError": true, "content": [the message as text]}.
JSONValue toolErrorResult(const std::string& message);

// The settings form's building blocks: a source's identifier ("kind:id") and option text
// ("window:812 | Inbox — Mail | 1280×800"), an option's identifier, the device options with
// their default, and the window of the invoking application among the sources.
std::string captureSourceID(const JSONValue& source);
std::optional<std::string> captureSourceOption(const JSONValue& source);
std::string optionID(const std::string& option);
std::vector<std::string> deviceOptions(const JSONValue& devices);
std::string defaultDeviceOption(const std::vector<std::string>& options,
                                const std::string* savedID);
std::optional<std::string> preferredCaptureSource(
    const JSONValue& windows, const std::optional<VexelMCPServer::InvokingCaptureContext>& context);

bool ideResultIsError(const JSONValue& result);
bool browserResultIsError(const std::string& toolName, const JSONValue& result);

}  // namespace vexelo
