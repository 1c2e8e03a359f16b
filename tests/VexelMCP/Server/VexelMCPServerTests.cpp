#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "MCPServerFixture.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {
namespace server_tests {

TEST_F(MCPServerTest, ForwardsToolsToTheBridgeMethodOfTheSameName) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_get_timeline")
            return std::string(R"({"id":"x","result":{"duration":12.5}})") + "\n";
        if (r.method == "vexelo_undo")
            return std::string(R"({"error":{"code":-32000,"message":"Nothing to undo."}})") + "\n";
        if (r.method == "vexelo_redo")
            return std::string(R"({"result":1,"error":{"code":-32000,"message":"both"}})") + "\n";
        return std::string(R"({"id":"x"})") + "\n";
    });
    publish(bridge.port);
    auto server = makeServer();
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_get_timeline","arguments":{"target":"window:A"}})"),
        R"({"duration":12.5})");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_undo","arguments":{"target":"t"}})"),
              "!Nothing to undo.");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_redo","arguments":{"target":"t"}})"), "!both");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_list_open_projects"})"), "null");
    auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].token, "TOKEN");
    EXPECT_EQ(*requests[0].params, JSONValue::parse(R"({"target":"window:A"})"));
    EXPECT_EQ(*requests[3].params, JSONValue::emptyObject());
    EXPECT_TRUE(Uuid::fromString(requests[0].id).has_value());
}

TEST_F(MCPServerTest, AMissingOrHungApplicationGivesAnErrorResult) {
    auto server = makeServer();
    const std::string ping = R"({"name":"vexelo_ping"})";
    EXPECT_EQ(callTool(server, ping)
                  .rfind("!Could not read the Vexelo endpoint file " +
                             VexelAgentEndpoint::descriptorPath(home).string(),
                         0),
              0u);

    std::uint16_t stalePort;
    {
        FakeBridge gone([](const BridgeRequest&) { return std::string(); });
        stalePort = gone.port;
    }
    publish(stalePort);
    EXPECT_EQ(callTool(server, ping),
              "!Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.");
    publish(stalePort, "localhost");
    EXPECT_EQ(callTool(server, ping),
              "!Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.");

    {
        FakeBridge closing([](const BridgeRequest&) { return std::string(R"({"id":)"); });
        publish(closing.port);
        EXPECT_EQ(callTool(server, ping), "!Vexelo bridge closed before responding.");
    }
    FakeBridge hung([](const BridgeRequest&) { return std::string("hang"); });
    publish(hung.port);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(callTool(server, ping), "!Vexelo did not answer vexelo_ping within 0.2 seconds.");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_get_project_summary","arguments":{"target":"t"}})"),
        "!Vexelo did not answer vexelo_get_project_summary within 2 seconds.");

    std::ofstream(VexelAgentEndpoint::descriptorPath(home))
        << R"({"host":"127.0.0.1","port":70000,"token":"t"})";
    EXPECT_EQ(callTool(server, ping).rfind("!The Vexelo endpoint file ", 0), 0u);
}

TEST_F(MCPServerTest, CallsThatNameNoToolOrFailTheirSchema) {
    auto server = makeServer();
    for (const char* params : {"{}", R"({"name":7})"}) {
        MCPResponse response = server.callTool(
            MCPRequest{"2.0", JSONValue(3), "tools/call", JSONValue::parse(params)});
        ASSERT_TRUE(response.error) << params;
        EXPECT_EQ(response.error->code, -32602);
        EXPECT_EQ(response.error->message, "tools/call requires a tool name.");
    }
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_nope"})"), "!Unknown Vexelo tool 'vexelo_nope'.");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_get_timeline","arguments":"x"})"),
              "!vexelo_get_timeline arguments must be object.");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_get_timeline"})"),
              "!vexelo_get_timeline arguments is missing required field(s): target.");
}

TEST_F(MCPServerTest, IDEToolsAreRecordedAsInteractionsAroundTheCall) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_record_interaction")
            return std::string(R"({"result":{"recorded":true,"timestamp":3}})") + "\n";
        if (r.method == "vexelo_ide_select_lines")
            return std::string(R"({"result":{"ok":false}})") + "\n";
        if (r.method == "vexelo_ide_status")
            return std::string(
                       R"({"result":{"result":{"enabled":true,"reason":"old"},"error":"No editor."}})") +
                   "\n";
        return std::string(R"({"result":{}})") + "\n";
    });
    publish(bridge.port);
    auto server = makeServer();
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_select_lines","arguments":{"startLine":3}})"),
              R"({"ok":false})");
    auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 5u);
    std::vector<std::string> methods;
    for (const auto& r : requests) methods.push_back(r.method);
    EXPECT_EQ(methods,
              (std::vector<std::string>{"vexelo_resume_recording", "vexelo_record_interaction",
                                        "vexelo_ide_select_lines", "vexelo_record_interaction",
                                        "vexelo_pause_recording"}));
    EXPECT_EQ(*requests[1].params->member("phase"), JSONValue("began"));
    EXPECT_EQ(*requests[1].params->member("detail"), JSONValue("Direct IDE interaction"));
    EXPECT_EQ(*requests[3].params->member("isError"), JSONValue(true));
    EXPECT_EQ(*requests[3].params->member("id"), *requests[1].params->member("id"));
    EXPECT_EQ(settles, 1);

    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_status"})"),
              R"({"enabled":true,"reason":"No editor."})");
}

TEST_F(MCPServerTest, ARejectedResumeRunsTheIDEToolAlone) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_ide_scroll") return std::string(R"({"result":{"ok":true}})") + "\n";
        return std::string(R"({"error":{"code":-32000,"message":"No recording."}})") + "\n";
    });
    publish(bridge.port);
    auto server = makeServer();
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_scroll","arguments":{"lineDelta":-4}})"),
              R"({"ok":true})");
    EXPECT_EQ(bridge.requests().size(), 3u);
    EXPECT_EQ(settles, 0);
}

TEST_F(MCPServerTest, InitializeNegotiatesVersionAndElicitation) {
    auto server = makeServer();
    auto version = [&](const char* params) {
        MCPRequest request{"2.0", JSONValue(1), "initialize", JSONValue::parse(params)};
        return *server.handleRequest(request)->result->member("protocolVersion")->asString();
    };
    EXPECT_EQ(version(R"({"protocolVersion":"2024-11-05","capabilities":{"elicitation":{}}})"),
              "2024-11-05");
    EXPECT_TRUE(server.clientSupportsElicitation());
    EXPECT_EQ(version(R"({"protocolVersion":"2099-01-01","capabilities":{}})"), "2025-06-18");
    EXPECT_FALSE(server.clientSupportsElicitation());
    EXPECT_EQ(version(R"({"protocolVersion":20241105,"capabilities":{"elicitation":null}})"),
              "2025-06-18");
    EXPECT_TRUE(server.clientSupportsElicitation());
    EXPECT_EQ(version("[]"), "2025-06-18");
    EXPECT_FALSE(server.clientSupportsElicitation());

    auto noId = server.handleRequest(MCPRequest{"2.0", std::nullopt, "initialize", std::nullopt});
    EXPECT_FALSE(noId->id);
    EXPECT_FALSE(server.handleRequest(
        MCPRequest{"2.0", std::nullopt, "notifications/cancelled", std::nullopt}));
    auto ping = server.handleRequest(MCPRequest{"2.0", JSONValue("p"), "ping", std::nullopt});
    EXPECT_EQ(ping->toJSON().compactText(), R"({"id":"p","jsonrpc":"2.0","result":{}})");
    auto unknown =
        server.handleRequest(MCPRequest{"2.0", JSONValue(2), "resources/list", std::nullopt});
    EXPECT_EQ(unknown->error->message, "Unknown MCP method 'resources/list'.");
}

TEST(AgentEndpointLocation, ComesFromTheHomeFolderAlone) {
    EXPECT_EQ(VexelAgentEndpoint::descriptorPath("/home/u"),
              std::filesystem::path("/home/u/.local/share/Vexelo/AgentAPI/agent-bridge.json"));
}

}  // namespace server_tests
}  // namespace vexelo

namespace vexelo {
namespace server_tests {

TEST_F(MCPServerTest, BrowserToolsReportTheRuntimeAndRefusePageActionsWithoutASession) {
    auto server = makeServer();
    const JSONValue status =
        JSONValue::parse(callTool(server, R"({"name":"vexelo_browser_status"})"));
    EXPECT_EQ(*status.member("running"), JSONValue(false));
    EXPECT_EQ(*status.member("installed"), JSONValue(false));
    EXPECT_EQ(*status.member("reason"),
              JSONValue("Browser Automation is not installed. Install it in Vexelo Recording "
                        "Settings → Advanced."));
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_browser_click","arguments":{"ref":"e1-1"}})"),
              "!No Vexelo-owned browser session is active. Call vexelo_browser_launch first.");
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_browser_close"})"),
              R"({"closed":true,"wasRunning":false})");
}

}  // namespace server_tests
}  // namespace vexelo
