/*
 * Tests the server from both of its sides: as the client that sends it requests and as the
 * application whose bridge it calls. Most tests publish a fake bridge's port, call a tool directly
 * and compare the text, where a leading "!" marks an error result. Those about progress,
 * cancelling and pings run the real loop in a thread and talk to it over sockets, since there the
 * order of the answers matters. In these the input is ended before the thread is joined, because
 * the loop runs until its input ends.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

#include "MCPServerFixture.h"
#include "ServerLoopOutput.h"
#include "Vexelo/Foundation/Uuid.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Server/VexelMCPServer.h"

namespace vexelo {
namespace server_tests {

// Follows four replies through the server: a result, an error, both at once, and neither.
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
    // With both a result and an error in the reply, the error wins.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_redo","arguments":{"target":"t"}})"), "!both");
    // A reply with neither gives a null result, not an error.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_list_open_projects"})"), "null");
    auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].token, "TOKEN");
    EXPECT_EQ(*requests[0].params, JSONValue::parse(R"({"target":"window:A"})"));
    // The last call had no arguments; the bridge still gets an empty object, so its handlers find
    // params in either case.
    EXPECT_EQ(*requests[3].params, JSONValue::emptyObject());
    EXPECT_TRUE(Uuid::fromString(requests[0].id).has_value());
    // The bridge judges a long line of a new connection by its head: the token leads.
    const std::string line = bridge.lines()[0];
    // Searching backwards from position 0 can match only at the start, so this is a test of the
    // prefix: id, then token, then method.
    EXPECT_EQ(line.rfind(R"({"id":")" + requests[0].id + R"(","token":"TOKEN","method":)", 0), 0u)
        << line;
}

// What the server writes for the input, line by line, once the input has ended.
std::vector<JSONValue> answersTo(const std::string& input, std::size_t maximumMessageBytes) {
    // The home folder and the contract are paths that do not exist, so the answers do not hang on
    // the machine the test runs on.
    VexelMCPServer::Options options;
    options.home = "/nonexistent-vexelo-home";
    options.editPlanContract = "/nonexistent/edit-plan-contract.v2.json";
    options.maximumMessageBytes = maximumMessageBytes;
    options.settle = [] {};
    const std::string output = server_loop::outputFor(input, std::move(options));
    std::vector<JSONValue> answers;
    std::size_t start = 0;
    for (std::size_t feed; (feed = output.find('\n', start)) != std::string::npos; start = feed + 1)
        answers.push_back(JSONValue::parse(std::string_view(output).substr(start, feed - start)));
    // After the loop, start is one past the last newline. It equals the size only if the output
    // ended with a complete line.
    EXPECT_EQ(start, output.size()) << "an unfinished line";
    return answers;
}

// All the lines go in as one input, so a refused line must be skipped exactly to its newline;
// otherwise the lines after it would be answered wrongly or not at all.
TEST(MCPServerLoop, RefusedLinesAreAnsweredWithTheIdTheirHeadShowsAndReadingGoesOn) {
    // Id and params are pasted in raw, so the caller brings the quotes: "\"two\"" is a string id,
    // while "1" is a number.
    const auto ping = [](const std::string& id, const std::string& params) {
        return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping","params":)" + params + "}\n";
    };
    // nested(2) is [[]]; the text is twice as long as it is deep.
    const auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    // One input line and the answer expected at the same position in the output.
    struct Case {
        const char* name;
        std::string line;
        // The id answered (null: none), and the error code (0: a result).
        JSONValue id;
        double code;
        std::string messagePart;
    };
    // The bound is 128 * 1024 = 131072 bytes, so 140000 characters go past it, while the 60000
    // bytes of the deepest nesting do not and are refused for depth. The ids 96 to 99 are decoys:
    // 99 lies in a string whose quotes are escaped, 97 and 98 lie inside params, and 96 belongs to
    // a response. An id counts only as a member of the outermost object of a request.
    const std::vector<Case> cases = {
        {"nested past the bound", ping("1", nested(300)), JSONValue(1), -32700, "deeper"},
        // Deep enough to end the program if anything walked it level by level.
        {"nested thirty thousand deep", ping("\"two\"", nested(30000)), JSONValue("two"), -32700,
         "deeper"},
        {"a title cut inside an emoji", ping("3", R"({"title":"Demo \uD83D"})"), JSONValue(3), 0,
         ""},
        {"a lone low surrogate", ping("4", R"(["\uDE00"])"), JSONValue(4), 0, ""},
        {"over the message bound", ping("5", '"' + std::string(140000, 'x') + '"'), JSONValue(5),
         -32700, "longer than 131072 bytes"},
        // As the SDK writes a request: the id last, after the parameters.
        {"over the bound with its id at the end",
         R"({"method":"ping","params":")" + std::string(140000, 'x') + R"(","id":11})" + "\n",
         JSONValue(11), -32700, "longer than 131072 bytes"},
        {"over the bound, an id inside the parameters' text near the end",
         R"({"method":"tools/call","params":{"name":"vexelo_ping","arguments":{"t":")" +
             std::string(140000, 'x') + R"(\",\"id\":99}\\"}},"jsonrpc":"2.0","id":"last"})" + "\n",
         JSONValue("last"), -32700, "longer than 131072 bytes"},
        {"over the bound, members after the id",
         R"({"method":"ping","params":[")" + std::string(140000, 'x') +
             R"(",{"id":98}], "id" : 13 , "jsonrpc":"2.0"})" + "\n",
         JSONValue(13), -32700, "longer than 131072 bytes"},
        {"over the bound, its id nested only",
         R"({"method":"ping","params":[")" + std::string(140000, 'x') + R"(",{"id":97}]})" + "\n",
         JSONValue(), -32700, "longer than 131072 bytes"},
        {"over the bound, no request",
         R"({"result":")" + std::string(140000, 'x') + R"(","id":96})" + "\n", JSONValue(), -32700,
         "longer than 131072 bytes"},
        {"not JSON after its id",
         R"({"jsonrpc":"2.0","id":6,"method":)"
         "\n",
         JSONValue(6), -32700, "Invalid MCP request"},
        {"an invalid byte after its id", "{\"id\":7,\"method\":\"p\xffng\"}\n", JSONValue(7),
         -32700, "Invalid MCP request"},
        {"its id after a deep value",
         R"({"method":"ping","params":)" + nested(300) + R"(,"id":8})" + "\n", JSONValue(8), -32700,
         "deeper"},
        {"an id that is no id",
         R"({"id":{"a":1},"method":)"
         "\n",
         JSONValue(), -32700, "Invalid MCP request"},
        {"a NUL in an unknown method",
         R"({"jsonrpc":"2.0","id":9,"method":"a\u0000b"})"
         "\n",
         JSONValue(9), -32601, "Unknown MCP method 'a"},
    };
    std::string input;
    for (const Case& c : cases) input += c.line;
    // A client's response is no request: it gets no answer at all.
    input += R"({"jsonrpc":"2.0","id":12,"result":{"action":"accept"}})"
             "\n";
    // A plain ping at the very end shows that the loop still reads after all the refusals.
    input += ping("10", "{}");
    const std::vector<JSONValue> answers = answersTo(input, 128 * 1024);
    // One answer for each case and one for the last ping; the client's response with id 12 adds
    // none. The answers are then indexed by case, so a wrong count has to stop the test.
    ASSERT_EQ(answers.size(), cases.size() + 1);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const JSONValue& answer = answers[i];
        const JSONValue* id = answer.member("id");
        // An id left out and an id of null count as the same here.
        EXPECT_EQ(id ? *id : JSONValue(), c.id) << answer.compactText();
        const JSONValue* error = answer.member("error");
        // For a line that is accepted, having no error is all that is checked.
        if (c.code == 0) {
            EXPECT_FALSE(error) << answer.compactText();
            continue;
        }
        ASSERT_TRUE(error) << answer.compactText();
        EXPECT_EQ(*error->member("code"), JSONValue(c.code));
        EXPECT_NE(error->member("message")->asString()->find(c.messagePart), std::string::npos)
            << answer.compactText();
    }
    // The check after this one gives the literal's length, 25, because a string built from the
    // bare literal would end at its NUL, after "a".
    EXPECT_EQ(*answers.back().member("id"), JSONValue(10));
    // The whole method name, NUL and all, is in the message.
    EXPECT_EQ(*answers[cases.size() - 1].member("error")->member("message"),
              JSONValue(std::string("Unknown MCP method 'a\0b'.", 25)));
}

// Goes through the ways the application can fail to answer, one after the other on one server,
// which must therefore look at the endpoint file anew for each call.
TEST_F(MCPServerTest, AMissingOrHungApplicationGivesAnErrorResult) {
    auto server = makeServer();
    const std::string ping = R"({"name":"vexelo_ping"})";
    // Nothing has been published yet, so there is no endpoint file. Only the start is compared, as
    // the reason and the advice follow it.
    EXPECT_EQ(callTool(server, ping)
                  .rfind("!Could not read the Vexelo endpoint file " +
                             VexelAgentEndpoint::descriptorPath(home).string(),
                         0),
              0u);

    std::uint16_t stalePort;
    {
        // Started only to get a port and then destroyed, which leaves a port where nothing
        // listens.
        FakeBridge gone([](const BridgeRequest&) { return std::string(); });
        stalePort = gone.port;
    }
    publish(stalePort);
    EXPECT_EQ(callTool(server, ping),
              "!Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.");
    // A host given by name ends in the same message as one given by address.
    publish(stalePort, "localhost");
    EXPECT_EQ(callTool(server, ping),
              "!Vexelo is not reachable. Open Vexelo, then try vexelo_ping again.");

    {
        // The reply breaks off without a newline, so the connection ends before there is a whole
        // line to parse.
        FakeBridge closing([](const BridgeRequest&) { return std::string(R"({"id":)"); });
        publish(closing.port);
        EXPECT_EQ(callTool(server, ping), "!Vexelo bridge closed before responding.");
    }
    // With this reply the fake bridge keeps the call open and sends nothing, so the server's own
    // time limit has to end it.
    FakeBridge hung([](const BridgeRequest&) { return std::string("hang"); });
    publish(hung.port);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(callTool(server, ping), "!Vexelo did not answer vexelo_ping within 0.2 seconds.");
    // Ten times the limit of 0.2 s, which leaves room for a slow machine and still catches a call
    // that hangs.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // The limit depends on the tool: a summary may take 1 second in this fixture, where a ping
    // gets 0.2.
    EXPECT_EQ(
        callTool(server, R"({"name":"vexelo_get_project_summary","arguments":{"target":"t"}})"),
        "!Vexelo did not answer vexelo_get_project_summary within 1 seconds.");

    // A port has to fit in 16 bits, so 70000 makes the file invalid before any connection is
    // tried. The temporary stream closes at the end of the statement, so the call below reads the
    // finished file.
    std::ofstream(VexelAgentEndpoint::descriptorPath(home))
        << R"({"host":"127.0.0.1","port":70000,"token":"t"})";
    EXPECT_EQ(callTool(server, ping).rfind("!The Vexelo endpoint file ", 0), 0u);

    // A FIFO in the file's place is refused at once rather than waited on.
    std::filesystem::remove(VexelAgentEndpoint::descriptorPath(home));
    // mkfifo fails on a path that exists, hence the removal before it. A plain open of a FIFO for
    // reading would block until a writer came.
    ASSERT_EQ(::mkfifo(VexelAgentEndpoint::descriptorPath(home).c_str(), 0600), 0);
    EXPECT_EQ(callTool(server, ping),
              "!Could not read the Vexelo endpoint file " +
                  VexelAgentEndpoint::descriptorPath(home).string() +
                  ": it is a FIFO, not a regular file. Open Vexelo, then try vexelo_ping again.");
}

// A refusal of the connection as a whole may be tried again; an error that belongs to a request
// may not, even with the same words.
TEST_F(MCPServerTest, ABusyBridgeIsAskedAgainAndItsLastAnswerStands) {
    auto server = makeServer();
    // This reply carries no id, which is what tells a refusal by a busy bridge from an answer to
    // the request.
    const std::string busy = std::string(R"({"error":{"code":-32000,"message":")") +
                             VexelAgentEndpoint::bridgeBusyMessage + "\"}}\n";
    std::atomic<int> refusals{2};
    FakeBridge crowded([&](const BridgeRequest& request) {
        // Counts down from 2: the first two requests see 2 and 1 and are refused, the third sees 0
        // and gets the result. That makes the three requests expected below.
        if (refusals-- > 0) return busy;
        return R"({"id":")" + request.id + R"(","result":{"ok":true}})" + "\n";
    });
    publish(crowded.port);
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ping"})"), R"({"ok":true})");
    EXPECT_EQ(crowded.requests().size(), 3u);

    // A bridge that stays busy: the answer is its own, after a bounded number of tries; an
    // error that names the request is never sent again.
    FakeBridge full([&](const BridgeRequest&) { return busy; });
    publish(full.port);
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ping"})"),
              std::string("!") + VexelAgentEndpoint::bridgeBusyMessage);
    // Every try was refused, so the count of requests is the bound itself.
    EXPECT_EQ(full.requests().size(),
              static_cast<std::size_t>(AgentBridgeClient::maximumBusyAttempts));
    // The text is the same busy message, but now with the request's id, so a server that judged by
    // the words alone would send it again.
    FakeBridge failing([&](const BridgeRequest& request) {
        return R"({"id":")" + request.id + R"(","error":{"code":-32000,"message":")" +
               VexelAgentEndpoint::bridgeBusyMessage + "\"}}\n";
    });
    publish(failing.port);
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ping"})"),
              std::string("!") + VexelAgentEndpoint::bridgeBusyMessage);
    EXPECT_EQ(failing.requests().size(), 1u);
}

// No bridge is published here, so these answers must come before the server tries to reach the
// application; otherwise they would speak of the endpoint file.
TEST_F(MCPServerTest, CallsThatNameNoToolOrFailTheirSchema) {
    auto server = makeServer();
    for (const char* params : {"{}", R"({"name":7})"}) {
        MCPResponse response = server.callTool(
            MCPRequest{"2.0", JSONValue(3), "tools/call", JSONValue::parse(params)});
        // A call without a usable name is a fault of the protocol and gives a JSON-RPC error. An
        // unknown tool or bad arguments, below, give a tool result marked as an error.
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

// A call to an IDE tool is wrapped: the recording is resumed, a start is recorded, the tool runs,
// an end is recorded, and the recording is paused again.
TEST_F(MCPServerTest, IDEToolsAreRecordedAsInteractionsAroundTheCall) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_record_interaction")
            return std::string(R"({"result":{"recorded":true,"timestamp":3}})") + "\n";
        // The bridge reports no error here; only the "ok" inside the result says that the
        // selection failed.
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
    // The caller gets the tool's own result, with nothing added by the calls around it.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_select_lines","arguments":{"startLine":3}})"),
              R"({"ok":false})");
    auto requests = bridge.requests();
    ASSERT_EQ(requests.size(), 5u);
    std::vector<std::string> methods;
    for (const auto& r : requests) methods.push_back(r.method);
    // The order matters: an interaction recorded before the resume or after the pause would fall
    // outside the captured time.
    EXPECT_EQ(methods,
              (std::vector<std::string>{"vexelo_resume_recording", "vexelo_record_interaction",
                                        "vexelo_ide_select_lines", "vexelo_record_interaction",
                                        "vexelo_pause_recording"}));
    EXPECT_EQ(*requests[1].params->member("phase"), JSONValue("began"));
    EXPECT_EQ(*requests[1].params->member("detail"), JSONValue("Direct IDE interaction"));
    // The "ok":false of the result is turned into isError for the recorded end, though the call
    // itself went through.
    EXPECT_EQ(*requests[3].params->member("isError"), JSONValue(true));
    // The end carries the id of the start, which is what ties the two records together.
    EXPECT_EQ(*requests[3].params->member("id"), *requests[1].params->member("id"));
    // The wait for the picture to settle happens once for the whole wrapped call.
    EXPECT_EQ(settles, 1);

    // The status comes nested: the inner result is unwrapped, and the error beside it replaces the
    // old reason, so the caller sees one flat object.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_status"})"),
              R"({"enabled":true,"reason":"No editor."})");
}

// With no recording to resume, the tool must still run and give its own result; the refusals
// around it must not reach the caller.
TEST_F(MCPServerTest, ARejectedResumeRunsTheIDEToolAlone) {
    FakeBridge bridge([](const BridgeRequest& r) {
        if (r.method == "vexelo_ide_scroll") return std::string(R"({"result":{"ok":true}})") + "\n";
        return std::string(R"({"error":{"code":-32000,"message":"No recording."}})") + "\n";
    });
    publish(bridge.port);
    auto server = makeServer();
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_ide_scroll","arguments":{"lineDelta":-4}})"),
              R"({"ok":true})");
    // Three requests, against five when the resume succeeds, and no settling, as nothing is being
    // captured.
    EXPECT_EQ(bridge.requests().size(), 3u);
    EXPECT_EQ(settles, 0);
}

// Each "initialize" sets the state anew, so the calls below alternate between clients with and
// without elicitation to catch a value left over from the one before.
TEST_F(MCPServerTest, InitializeNegotiatesVersionAndElicitation) {
    auto server = makeServer();
    // Calls the server for its effect too: the elicitation checks between the calls read what the
    // last one left.
    auto version = [&](const char* params) {
        MCPRequest request{"2.0", JSONValue(1), "initialize", JSONValue::parse(params)};
        return *server.handleRequest(request)->result->member("protocolVersion")->asString();
    };
    // A version the server knows is given back as asked, even though it is not the newest.
    EXPECT_EQ(version(R"({"protocolVersion":"2024-11-05","capabilities":{"elicitation":{}}})"),
              "2024-11-05");
    EXPECT_TRUE(server.clientSupportsElicitation());
    // A version it does not know is answered with the server's own, 2025-06-18, and not with an
    // error.
    EXPECT_EQ(version(R"({"protocolVersion":"2099-01-01","capabilities":{}})"), "2025-06-18");
    EXPECT_FALSE(server.clientSupportsElicitation());
    // A version that is a number counts as none. Elicitation is judged by the presence of its
    // member, so even null switches it on.
    EXPECT_EQ(version(R"({"protocolVersion":20241105,"capabilities":{"elicitation":null}})"),
              "2025-06-18");
    EXPECT_TRUE(server.clientSupportsElicitation());
    // Params that are no object are read as if empty, which also clears the elicitation set just
    // before.
    EXPECT_EQ(version("[]"), "2025-06-18");
    EXPECT_FALSE(server.clientSupportsElicitation());

    // A request without an id still gets a response here, but that response has no id either.
    auto noId = server.handleRequest(MCPRequest{"2.0", std::nullopt, "initialize", std::nullopt});
    EXPECT_FALSE(noId->id);
    // A notification gets no response at all, unlike the request above it.
    EXPECT_FALSE(server.handleRequest(
        MCPRequest{"2.0", std::nullopt, "notifications/cancelled", std::nullopt}));
    auto ping = server.handleRequest(MCPRequest{"2.0", JSONValue("p"), "ping", std::nullopt});
    EXPECT_EQ(ping->toJSON().compactText(), R"({"id":"p","jsonrpc":"2.0","result":{}})");
    auto unknown =
        server.handleRequest(MCPRequest{"2.0", JSONValue(2), "resources/list", std::nullopt});
    EXPECT_EQ(unknown->error->message, "Unknown MCP method 'resources/list'.");
}

// The client's side of a running server loop: what it sends and the lines that come back.
class LoopClient {
public:
    // One socket pair for each direction, so that the client can end its input and still read the
    // answers.
    LoopClient() {
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_toServer);
        ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, m_fromServer);
    }
    // Closes the server's ends as well, so the loop must have been joined by now. The tests
    // declare the client before the server, which makes the server go first.
    ~LoopClient() {
        for (int fd : {m_toServer[0], m_toServer[1], m_fromServer[0], m_fromServer[1]}) ::close(fd);
    }
    int serverInput() const { return m_toServer[1]; }
    int serverOutput() const { return m_fromServer[1]; }
    // The newline is added here, since the loop reads one message a line. MSG_NOSIGNAL turns a
    // write to a closed socket into an error instead of a SIGPIPE that would end the test program.
    void send(const std::string& line) {
        const std::string bytes = line + "\n";
        ::send(m_toServer[0], bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
    // Shuts only the writing side: the loop sees the end of its input, while answers still on
    // their way can be read.
    void endInput() { ::shutdown(m_toServer[0], SHUT_WR); }
    // Blocks until a whole line has come. It reads byte by byte so that nothing of the following
    // message is taken off the socket and lost.
    JSONValue nextMessage() {
        std::string line;
        char byte;
        while (::read(m_fromServer[0], &byte, 1) == 1 && byte != '\n') line += byte;
        return JSONValue::parse(line);
    }

private:
    // In both pairs, index 0 is the client's end and index 1 the server's.
    int m_toServer[2];
    int m_fromServer[2];
};

// The call is sent first and answered last, so the loop must keep reading while a call waits for
// the bridge.
TEST_F(MCPServerTest, AStalledApplicationHoldsUpNeitherTheListingNorPingsAndQuickReadsEndFirst) {
    FakeBridge stalled([](const BridgeRequest&) { return std::string("hang"); });
    publish(stalled.port);
    LoopClient client;
    auto server = makeServer(client.serverInput(), client.serverOutput());
    std::thread loop([&] { server.runLoop(); });
    client.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                R"({"name":"vexelo_get_timeline","arguments":{"target":"t"}}})");
    client.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})");
    client.send(R"({"jsonrpc":"2.0","id":3,"method":"ping"})");
    // The listing and the ping come back while the call still waits for the application.
    const JSONValue listing = client.nextMessage();
    EXPECT_EQ(*listing.member("id"), JSONValue(2));
    // The size of the whole catalogue; adding or removing a tool changes this number.
    EXPECT_EQ(listing.member("result")->member("tools")->asArray()->size(), 63u);
    EXPECT_EQ(*client.nextMessage().member("id"), JSONValue(3));
    const JSONValue timedOut = client.nextMessage();
    // The stalled call comes back by itself after its limit of 1 second, as a tool result with the
    // error's text.
    EXPECT_EQ(*timedOut.member("id"), JSONValue(1));
    EXPECT_EQ(*(*timedOut.member("result")->member("content")->asArray())[0].member("text"),
              JSONValue("Vexelo did not answer vexelo_get_timeline within 1 seconds."));
    // The loop returns only when its input ends, so joining without this would wait for ever.
    client.endInput();
    loop.join();

    // Reads an agent waits on get their own limit, under the 60 s after which MCP clients give up
    // with a message of theirs.
    EXPECT_LT(BridgeTimeLimits{}.quick, std::chrono::seconds(60));
    // Ties each of these tools to the short limit in the catalogue, so that one moved to a longer
    // wait is noticed.
    for (const char* read :
         {"vexelo_list_open_projects", "vexelo_get_project_summary", "vexelo_get_timeline",
          "vexelo_describe_operations", "vexelo_list_capture_sources"})
        EXPECT_EQ(findCatalogueTool(read)->wait, BridgeWait::quick) << read;
}

// A long export tells a client that asked how far it has come, and one the client gives up is
// cancelled in the application at once, without an answer, so the next call is not held up.
TEST_F(MCPServerTest, AnExportReportsProgressAndACancelledOneStopsAndFreesTheNextCall) {
    // Raised by the bridge's handler at each progress request, so the replies run 0.1, 0.2, 0.3
    // and so on while the export itself stays open.
    std::atomic<int> progressReads{0};
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_export_project") return std::string("hang");
        if (r.method == "vexelo_export_progress")
            return R"({"result":{"running":true,"progress":)" +
                   std::to_string(0.1 * ++progressReads) + "}}\n";
        return std::string(R"({"result":{"ok":true}})") + "\n";
    });
    publish(bridge.port);
    const std::filesystem::path out = home / "out";
    std::filesystem::create_directories(out);
    LoopClient client;
    auto server = makeServer(client.serverInput(), client.serverOutput(),
                             [](VexelMCPServer::Options& options) {
                                 // A short interval, so that the three reports awaited below come
                                 // within a fraction of a second.
                                 options.progressInterval = std::chrono::milliseconds(50);
                             });
    std::thread loop([&] { server.runLoop(); });
    // The token under "_meta" is how a client asks for progress; the reports have to carry it back
    // unchanged.
    client.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":)"
                R"("vexelo_export_project","_meta":{"progressToken":"tok"},"arguments":)"
                R"({"target":"t","outputPath":")" +
                (out / "m.mp4").string() + R"("}}})");
    std::vector<double> seen;
    // The export never ends by itself, so the messages up to the cancelling are all reports, and
    // three are enough to see them rise.
    while (seen.size() < 3) {
        const JSONValue note = client.nextMessage();
        ASSERT_EQ(*note.member("method"), JSONValue("notifications/progress"));
        const JSONValue& params = *note.member("params");
        EXPECT_EQ(*params.member("progressToken"), JSONValue("tok"));
        // The bridge's figure is a fraction, while the client gets it against a total of 100.
        EXPECT_EQ(*params.member("total"), JSONValue(100));
        seen.push_back(*params.member("progress")->asNumber());
    }
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_LT(seen[1], seen[2]);

    // The cancelling names the client's request id, 1. The server has to translate that into the
    // id it gave the export.
    client.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})");
    client.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":)"
                R"("vexelo_get_project_summary","arguments":{"target":"t"}}})");
    // Progress sent before the cancel came may still be on its way; no answer to 1 follows.
    JSONValue next = client.nextMessage();
    while (next.member("method")) next = client.nextMessage();
    // The first message that is no report is the answer to call 2. An answer to the cancelled call
    // would have shown up here as id 1.
    EXPECT_EQ(*next.member("id"), JSONValue(2));
    std::string exportID;
    bool cancelled = false;
    for (const BridgeRequest& request : bridge.requests()) {
        // The client sent no exportID, so the server made one up and added it to the arguments.
        // The export comes before its cancelling in the list, so the id is known when the
        // cancelling is compared.
        if (request.method == "vexelo_export_project")
            exportID = *request.params->member("exportID")->asString();
        if (request.method == "vexelo_cancel_export") {
            cancelled = true;
            EXPECT_EQ(*request.params->member("exportID"), JSONValue(exportID));
        }
    }
    EXPECT_TRUE(cancelled);
    EXPECT_FALSE(exportID.empty());
    client.endInput();
    loop.join();
}

// The transcription and the scan for secrets report as the export does, with the scan's own
// words for its step, and one the client gives up is cancelled in the application at once.
TEST_F(MCPServerTest, TheAnalysesReportProgressAndACancelledOneStopsAndFreesTheNextCall) {
    // Both tools go through the same steps, each with a bridge, a client and a server of its own,
    // so nothing carries over from the first to the second.
    for (const char* tool : {"vexelo_transcribe", "vexelo_run_redaction_ocr"}) {
        SCOPED_TRACE(tool);
        std::atomic<int> progressReads{0};
        // The figure grows by 0.003 a read, which is 0.3 of the total of 100. Three reports thus
        // span about 0.6, and a server that reported only whole percents would leave the client
        // waiting.
        FakeBridge bridge([&](const BridgeRequest& r) {
            if (r.method == tool) return std::string("hang");
            if (r.method == "vexelo_analysis_progress")
                return R"({"result":{"running":true,"status":"Scanning frame 3 of 37…",)"
                       R"("progress":)" +
                       std::to_string(0.003 * ++progressReads) + "}}\n";
            return std::string(R"({"result":{"ok":true}})") + "\n";
        });
        publish(bridge.port);
        LoopClient client;
        auto server = makeServer(client.serverInput(), client.serverOutput(),
                                 [](VexelMCPServer::Options& options) {
                                     options.progressInterval = std::chrono::milliseconds(50);
                                 });
        std::thread loop([&] { server.runLoop(); });
        client.send(std::string(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)") +
                    R"({"name":")" + tool +
                    R"(","_meta":{"progressToken":"tok"},"arguments":{"target":"t"}}})");
        std::vector<double> seen;
        while (seen.size() < 3) {
            const JSONValue note = client.nextMessage();
            ASSERT_EQ(*note.member("method"), JSONValue("notifications/progress"));
            const JSONValue& params = *note.member("params");
            EXPECT_EQ(*params.member("progressToken"), JSONValue("tok"));
            EXPECT_EQ(*params.member("total"), JSONValue(100));
            // The scan's status text passes through unchanged as the report's message.
            EXPECT_EQ(*params.member("message"), JSONValue("Scanning frame 3 of 37…"));
            seen.push_back(*params.member("progress")->asNumber());
        }
        EXPECT_LT(seen[0], seen[1]);
        EXPECT_LT(seen[1], seen[2]);
        // A scan that moves less than a whole percent between its words is still heard moving.
        EXPECT_LT(seen[2] - seen[0], 1.0);

        client.send(
            R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})");
        client.send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":)"
                    R"("vexelo_get_project_summary","arguments":{"target":"t"}}})");
        // As with the export, reports have a method and answers have none, so this skips late
        // reports up to the first answer.
        JSONValue next = client.nextMessage();
        while (next.member("method")) next = client.nextMessage();
        EXPECT_EQ(*next.member("id"), JSONValue(2));
        std::string analysisID;
        bool cancelled = false;
        for (const BridgeRequest& request : bridge.requests()) {
            // The caller's own arguments reach the application beside the added analysisID, by
            // which the cancelling must name the same run.
            if (request.method == tool) {
                analysisID = *request.params->member("analysisID")->asString();
                EXPECT_EQ(*request.params->member("target"), JSONValue("t"));
            }
            if (request.method == "vexelo_cancel_analysis") {
                cancelled = true;
                EXPECT_EQ(*request.params->member("analysisID"), JSONValue(analysisID));
            }
        }
        EXPECT_TRUE(cancelled);
        EXPECT_FALSE(analysisID.empty());
        // The loop is ended within each round, since it uses the sockets and the server that go
        // out of scope here.
        client.endInput();
        loop.join();
    }
}

// A scan whose figure stands still while its words go on (its estimate of the time left grew) is
// still heard: each new word comes with the figure nudged up by a hair, as a client needs.
TEST_F(MCPServerTest, AScanWhoseFigureStandsStillIsHeardAtEachNewWord) {
    // Numbers the frames in the status, so each read brings new words while the figure stays at
    // 0.2.
    std::atomic<int> progressReads{0};
    FakeBridge bridge([&](const BridgeRequest& r) {
        if (r.method == "vexelo_run_redaction_ocr") return std::string("hang");
        if (r.method == "vexelo_analysis_progress")
            return R"({"result":{"running":true,"status":"Scanning frame )" +
                   std::to_string(++progressReads) + R"( of 37…","progress":0.2}})" + "\n";
        return std::string(R"({"result":{"ok":true}})") + "\n";
    });
    publish(bridge.port);
    LoopClient client;
    auto server = makeServer(client.serverInput(), client.serverOutput(),
                             [](VexelMCPServer::Options& options) {
                                 options.progressInterval = std::chrono::milliseconds(50);
                             });
    std::thread loop([&] { server.runLoop(); });
    client.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                R"({"name":"vexelo_run_redaction_ocr","_meta":{"progressToken":"tok"},)"
                R"("arguments":{"target":"t"}}})");
    std::vector<double> seen;
    std::vector<std::string> words;
    while (seen.size() < 4) {
        const JSONValue note = client.nextMessage();
        ASSERT_EQ(*note.member("method"), JSONValue("notifications/progress"));
        const JSONValue& params = *note.member("params");
        seen.push_back(*params.member("progress")->asNumber());
        words.push_back(*params.member("message")->asString());
    }
    // Each report must be above the last, yet all stay within 0.01 of the true 20: the nudge
    // satisfies a client that wants rising figures without showing progress that was not made.
    for (std::size_t k = 1; k < seen.size(); ++k) {
        EXPECT_LT(seen[k - 1], seen[k]);
        EXPECT_NE(words[k - 1], words[k]);
        EXPECT_NEAR(seen[k], 20.0, 0.01);
    }
    // Gives up the scan that hangs, so that the loop has no open call left when its input ends.
    client.send(R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})");
    client.endInput();
    loop.join();
}

// A liveness check is answered at once whatever waits: a call before it, and an application
// that takes connections but never answers (stopped with SIGSTOP).
TEST_F(MCPServerTest, APingWaitsNeitherForACallUnderWayNorForAStoppedApplication) {
    // One bridge that never answers plays both parts: it keeps the first call waiting and leaves
    // the ping itself without a reply.
    FakeBridge stalled([](const BridgeRequest&) { return std::string("hang"); });
    publish(stalled.port);
    LoopClient client;
    auto server = makeServer(client.serverInput(), client.serverOutput());
    std::thread loop([&] { server.runLoop(); });
    client.send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":)"
                R"({"name":"vexelo_get_timeline","arguments":{"target":"t"}}})");
    // This is the vexelo_ping tool, which asks the application, and not the protocol's own "ping",
    // which the server answers by itself.
    client.send(
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"vexelo_ping"}})");
    // Sent second but answered first: the ping gives up after 0.2 seconds, the timeline call only
    // after 1. Taken one after the other, they would come back in the order they were sent.
    const JSONValue ping = client.nextMessage();
    EXPECT_EQ(*ping.member("id"), JSONValue(2));
    EXPECT_EQ(*(*ping.member("result")->member("content")->asArray())[0].member("text"),
              JSONValue("Vexelo did not answer vexelo_ping within 0.2 seconds."));
    EXPECT_EQ(*client.nextMessage().member("id"), JSONValue(1));
    client.endInput();
    loop.join();
    // The fixture shortens the limits to keep the tests quick; this checks the default that
    // applies outside them.
    EXPECT_EQ(BridgeTimeLimits{}.brief, std::chrono::seconds(2));
}

// The path is built from the given home and a fixed tail, so a server and an application that
// share a home folder meet at the same file.
TEST(AgentEndpointLocation, ComesFromTheHomeFolderAlone) {
    EXPECT_EQ(VexelAgentEndpoint::descriptorPath("/home/u"),
              std::filesystem::path("/home/u/.local/share/Vexelo/AgentAPI/agent-bridge.json"));
}

}  // namespace server_tests
}  // namespace vexelo

namespace vexelo {
namespace server_tests {

// No bridge is published, so these answers come from the server itself, without the application.
TEST_F(MCPServerTest, BrowserToolsReportTheRuntimeAndRefusePageActionsWithoutASession) {
    auto server = makeServer();
    const JSONValue status =
        JSONValue::parse(callTool(server, R"({"name":"vexelo_browser_status"})"));
    EXPECT_EQ(*status.member("running"), JSONValue(false));
    EXPECT_EQ(*status.member("installed"), JSONValue(false));
    // The reason names the step that is missing, the installation, and not just that nothing is
    // running.
    EXPECT_EQ(*status.member("reason"),
              JSONValue("Browser Automation is not installed. Install it in Vexelo Recording "
                        "Settings → Advanced."));
    // The ref cannot belong to any page, but the missing session is reported first, with the tool
    // to call next.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_browser_click","arguments":{"ref":"e1-1"}})"),
              "!No Vexelo-owned browser session is active. Call vexelo_browser_launch first.");
    // Closing when nothing is open is no error; wasRunning tells the caller that there was nothing
    // to close.
    EXPECT_EQ(callTool(server, R"({"name":"vexelo_browser_close"})"),
              R"({"closed":true,"wasRunning":false})");
}

}  // namespace server_tests
}  // namespace vexelo
