/*
 * Drives a bridge over loopback sockets and compares its answers with the exact text expected.
 * ServerFixture starts a bridge on a temporary home with a small dispatch function, and the tests
 * send it lines built by request(), whole, split or malformed. Answers depend on the main thread's
 * event loop, so the tests read through BridgeClient, which pumps events, or run a loop while
 * worker threads send. Time limits are tested with a clock the test moves by hand, so only short
 * real waits are needed. The last test feeds BridgeLineFramer directly, without a socket.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "../../Support/TestMedia.h"
#include "BridgeTestClient.h"
#include "Vexelo/Agent/Bridge/BridgeLineFramer.h"
#include "Vexelo/Agent/Bridge/VexelAgentBridge.h"
#include "Vexelo/Protocol/Agent/VexelAgentError.h"
#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"

namespace vexelo {
namespace {

using bridgetest::BridgeClient;

// The bridge is declared last and so destroyed first: its dispatch function writes to methodsRun
// and held through this pointer, and both must still exist while the bridge lives.
struct ServerFixture {
    testmedia::TemporaryFolder home;
    // Filled before the method name is looked at, so unknown methods appear too. A request refused
    // before dispatch leaves no entry, which is how tests show that a refusal came early.
    std::vector<std::string> methodsRun;
    // Completions of "later", which answers only when the test says.
    std::vector<VexelAgentDispatchCompletion> held;
    std::unique_ptr<VexelAgentBridge> bridge;

    // adjust runs after the home is set and before dispatch is, so a test can change limits,
    // deadlines or the clock, but a dispatch function it set would be overwritten.
    explicit ServerFixture(const std::function<void(VexelAgentBridge::Options&)>& adjust = {}) {
        bridgetest::application();
        VexelAgentBridge::Options options;
        options.home = home.path();
        if (adjust) adjust(options);
        // Captures this, so the fixture must stay at the address where it was built.
        options.dispatch = [this](const std::string& method,
                                  const std::optional<VexelJSONValue>& params,
                                  VexelAgentDispatchCompletion completion) {
            methodsRun.push_back(method);
            if (method == "echo") return completion({params.value_or(VexelJSONValue()), nullptr});
            if (method == "null") return completion({VexelJSONValue::null(), nullptr});
            // Moving the completion into held leaves the request open; the client hears nothing
            // until a test calls the stored completion.
            if (method == "later") return held.push_back(std::move(completion));
            // Infinity has no JSON form, so this call succeeds as far as dispatch is concerned and
            // fails only when the answer is encoded.
            if (method == "infinite")
                return completion({VexelJSONValue::number(INFINITY), nullptr});
            completion({std::nullopt, std::make_exception_ptr(VexelAgentError::invalidRequest(
                                          "Unknown method " + method + "."))});
        };
        bridge = std::make_unique<VexelAgentBridge>(std::move(options));
        bridge->start();
    }
    // Builds one request without its line feed, so callers can join, split or leave lines
    // unfinished. params goes in as raw JSON and nothing is escaped: a string must bring its own
    // quotes. With "a", "echo" and "1" the line ends in "method":"echo","params":1}, while an
    // empty id or params leaves that key out.
    std::string request(const std::string& id, const std::string& method,
                        const std::string& params = "") const {
        std::string line = "{";
        if (!id.empty()) line += R"("id":")" + id + R"(",)";
        line += R"("token":")" + bridge->token() + R"(","method":")" + method + '"';
        if (!params.empty()) line += R"(,"params":)" + params;
        return line + "}";
    }
};

TEST(VexelAgentBridgeServer, AnswersEachLineAsTheTableSays) {
    ServerFixture server;
    ASSERT_TRUE(server.bridge->listenerReady());
    const std::string token = server.bridge->token();
    const std::string invalid = R"({"error":{"code":-32700,"message":"Invalid JSON request."}})";
    struct Case {
        const char* name;
        std::string sent;
        std::vector<std::string> answers;
    };
    // A missing token or a numeric id gets the general invalid answer without an id, while a wrong
    // token gets its own code and the id back. An answer that cannot be encoded also loses its id.
    // Four cases' requests reach echo: a, b, d and the one with no id, which is the count checked
    // at the end.
    const std::vector<Case> cases = {
        {"two requests in one write",
         server.request("a", "echo", "1") + "\n" + server.request("b", "echo", "2") + "\n",
         {R"({"id":"a","result":1})", R"({"id":"b","result":2})"}},
        {"empty lines are not answered",
         "\n\n\n" + server.request("c", "null") + "\n\n",
         {R"({"id":"c","result":null})"}},
        {"carriage return before the line feed",
         server.request("d", "echo", "true") + "\r\n",
         {R"({"id":"d","result":true})"}},
        {"white space", "   \n", {invalid}},
        {"an array", "[1,2]\n", {invalid}},
        {"plain text", "hello\n", {invalid}},
        // One at a time for a peer without the token, and none lost.
        {"a stranger's lines in one write",
         "hello\n[1]\n" + std::string(60000, 'z') + "\n{}\n",
         {invalid, invalid, invalid, invalid}},
        {"a numeric id",
         R"({"id":7,"token":")" + token +
             R"(","method":"echo"})"
             "\n",
         {invalid}},
        {"no token",
         R"({"id":"e","method":"echo"})"
         "\n",
         {invalid}},
        {"wrong token",
         R"({"id":"f","token":"nope","method":"echo"})"
         "\n",
         {R"({"error":{"code":-32001,"message":"Invalid Vexelo bridge token."},"id":"f"})"}},
        {"no id", server.request("", "echo", R"("x")") + "\n", {R"({"result":"x"})"}},
        {"a failing method",
         server.request("g", "missing") + "\n",
         {R"({"error":{"code":-32000,"message":"Unknown method missing."},"id":"g"})"}},
        {"a result without JSON form",
         server.request("h", "infinite") + "\n",
         {R"({"error":{"code":-32603,"message":"Encoding failed"}})"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new connection for each case keeps leftover bytes and the token shown in one case from
        // affecting the next.
        BridgeClient client(server.bridge->port());
        ASSERT_TRUE(client.connected());
        client.send(c.sent);
        EXPECT_EQ(client.readLines(c.answers.size()), c.answers);
        // Waits a little longer for a line too many, such as an answer to an empty line, which
        // reading only the expected number could miss.
        EXPECT_TRUE(client.readLines(1, std::chrono::milliseconds(50)).empty());
    }
    // The wrong token reached no method.
    EXPECT_EQ(std::count(server.methodsRun.begin(), server.methodsRun.end(), "echo"), 4);
}

TEST(VexelAgentBridgeServer, JoinsARequestSplitOverManyWritesAndDropsAnUnfinishedLine) {
    ServerFixture server;
    BridgeClient client(server.bridge->port());
    const std::string line = server.request("split", "echo", R"({"k":[1,2,3]})") + "\n";
    // The answer may already come while the last bytes go out: keep whatever arrives.
    std::vector<std::string> answers;
    for (char byte : line) {
        client.send(std::string(1, byte));
        for (auto& early : client.readLines(1, std::chrono::milliseconds(1)))
            answers.push_back(std::move(early));
    }
    // Waits only if nothing came during the writes. Reading again after an early answer would use
    // up the full five seconds and replace the answer with an empty list.
    if (answers.empty()) answers = client.readLines(1);
    EXPECT_EQ(answers, std::vector<std::string>{R"({"id":"split","result":{"k":[1,2,3]}})"});
    const auto before = server.methodsRun.size();
    // The JSON is complete but has no line feed, so it is not yet a request. The end of the stream
    // must not turn it into one.
    client.send(server.request("late", "echo"));
    // Closes only the sending direction, so the client can still read and notice when the bridge
    // closes its side.
    client.shutdownWriting();
    EXPECT_TRUE(client.closedWithin(std::chrono::milliseconds(500)));
    EXPECT_EQ(server.methodsRun.size(), before);
}

TEST(VexelAgentBridgeServer, AnAnswerLargerThanTheSocketBufferArrivesWhole) {
    ServerFixture server;
    BridgeClient client(server.bridge->port());
    // 8 << 20 is 8,388,608 bytes. The client's send does not pump events, so the bridge has to
    // take the request in without help from the main thread's loop; the answer then reaches the
    // client in pieces of at most 64 KiB.
    const std::string big(8 << 20, 'x');
    client.send(server.request("big", "echo", '"' + big + '"') + "\n");
    const auto lines = client.readLines(1, std::chrono::seconds(20));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"id":"big","result":")" + big + R"("})");
}

TEST(VexelAgentBridgeServer, RefusesNestingDeeperThanTheBoundBeforeTheTokenCheck) {
    ServerFixture server;
    const std::string invalid = R"({"error":{"code":-32700,"message":"Invalid JSON request."}})";
    // Two levels give [[]]. Brackets alone make the depth exact while the text stays small.
    const auto nested = [](std::size_t levels) {
        return std::string(levels, '[') + std::string(levels, ']');
    };
    struct Case {
        const char* name;
        std::string line;
        std::string answer;
    };
    // The request's own object is a level too: 255 arrays inside it make 256 and pass, 256 make
    // 257 and are refused. The first case has a wrong token yet gets the invalid answer instead of
    // the token error, which shows that depth is checked first.
    const std::vector<Case> cases = {
        {"a stranger's parameters past the bound",
         R"({"id":"s","token":"nope","method":"echo","params":)" + nested(256) + "}", invalid},
        {"the token's parameters past the bound", server.request("t", "echo", nested(256)),
         invalid},
        // Deep enough to end the main thread if anything walked it level by level.
        {"parameters a hundred thousand deep", server.request("u", "echo", nested(100000)),
         invalid},
        {"parameters at the bound", server.request("v", "echo", nested(255)),
         R"({"id":"v","result":)" + nested(255) + "}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeClient client(server.bridge->port());
        client.send(c.line + "\n");
        EXPECT_EQ(client.readLines(1), std::vector<std::string>{c.answer});
    }
    // Only the line at the bound may reach dispatch; the three deeper ones are refused before it.
    EXPECT_EQ(server.methodsRun, std::vector<std::string>{"echo"});
}

// A clock the bridge's socket thread reads and the test moves.
struct TestClock {
    // Fixed once the clock is built. Only the atomic offset changes afterwards, so the socket
    // thread can read the time without a lock.
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    std::atomic<std::int64_t> elapsedMilliseconds{0};
    // The returned function points back at this clock, so the clock must outlive the bridge that
    // uses it. The test declares it before the server for that reason.
    std::function<std::chrono::steady_clock::time_point()> reader() {
        return [this] { return start + std::chrono::milliseconds(elapsedMilliseconds.load()); };
    }
};

TEST(VexelAgentBridgeServer, KeepsPlacesForPeersThatHaveShownTheToken) {
    TestClock clock;
    ServerFixture server([&](VexelAgentBridge::Options& options) {
        // Four places in all, of which two may be held by strangers past their grace. The grace
        // itself keeps its default, and the steps below need it to be no longer than the 1000 ms
        // between the third connection and the next move of the clock.
        options.maxConnections = 4;
        options.maxUnverifiedConnections = 2;
        options.unverifiedDeadline = std::chrono::seconds(10);
        options.now = clock.reader();
    });
    const std::string busy =
        R"({"error":{"code":-32000,"message":"The Vexelo agent bridge is busy. Try again in a moment."}})";
    const std::string wrongToken =
        R"({"error":{"code":-32001,"message":"Invalid Vexelo bridge token."},"id":"w"})";

    const auto answered = [&](BridgeClient& client, const std::string& id) {
        client.send(server.request(id, "echo", "1") + "\n");
        return client.readLines(1) ==
               std::vector<std::string>{R"({"id":")" + id + R"(","result":1})"};
    };

    // Newcomers within their grace are no strangers yet. Two strangers fill their places; once a
    // third has had its grace, the first gives way and is told so.
    BridgeClient first(server.bridge->port());
    BridgeClient second(server.bridge->port());
    clock.elapsedMilliseconds = 1000;
    BridgeClient third(server.bridge->port());
    // Besides showing that the first client is kept, this wait gives the bridge time to accept the
    // third while the clock still reads 1000. Accepted later, the third would still be in its
    // grace at 2000 and nobody would give way.
    EXPECT_TRUE(first.readLines(1, std::chrono::milliseconds(200)).empty());
    clock.elapsedMilliseconds = 2000;
    EXPECT_EQ(first.readLines(1), std::vector<std::string>{busy});
    EXPECT_TRUE(first.closedWithin(std::chrono::seconds(2)));

    // A peer with the token gets in beside them.
    BridgeClient agent(server.bridge->port());
    EXPECT_TRUE(answered(agent, "a"));

    // With every place taken, strangers give way, oldest first; a peer still within its grace
    // never does, so a newcomer that finds no stranger is the one turned away.
    BridgeClient fresh(server.bridge->port());
    // The places are now taken by second, third, agent and fresh. The fifth client pushes out
    // second, and the sixth pushes out third. That leaves agent, which has shown the token, and
    // three clients opened at 2000 and still in their grace, so the seventh finds nobody to
    // replace.
    BridgeClient fifth(server.bridge->port());
    EXPECT_EQ(second.readLines(1), std::vector<std::string>{busy});
    BridgeClient sixth(server.bridge->port());
    EXPECT_EQ(third.readLines(1), std::vector<std::string>{busy});
    BridgeClient seventh(server.bridge->port());
    EXPECT_EQ(seventh.readLines(1), std::vector<std::string>{busy});
    EXPECT_TRUE(fresh.readLines(1, std::chrono::milliseconds(100)).empty());
    EXPECT_TRUE(answered(agent, "b"));

    // A byte now and then does not keep a stranger's place.
    clock.elapsedMilliseconds = 6000;
    fresh.send("{");
    // fresh, fifth and sixth were opened at 2000, so they are now 10001 ms old, just past the 10 s
    // deadline. Had the byte sent at 6000 restarted the count, fresh would have lasted until
    // 16000.
    clock.elapsedMilliseconds = 12001;
    EXPECT_TRUE(fresh.closedWithin(std::chrono::seconds(3)));
    EXPECT_TRUE(fifth.closedWithin(std::chrono::seconds(2)));
    EXPECT_TRUE(sixth.closedWithin(std::chrono::seconds(2)));
    // Held by pointer so that the test can close this connection midway and free its place.
    auto newcomer = std::make_unique<BridgeClient>(server.bridge->port());
    newcomer->send(R"({"id":"w","token":"nope","method":"echo"})"
                   "\n");
    EXPECT_EQ(newcomer->readLines(1), std::vector<std::string>{wrongToken});
    EXPECT_TRUE(answered(agent, "c"));

    // With every place held by a peer that showed the token, a newcomer is turned away.
    newcomer.reset();
    // BridgeClient cannot be copied or moved, so the vector holds pointers. Each client is
    // answered before the next connects, so with agent all four places belong to peers that have
    // shown the token.
    std::vector<std::unique_ptr<BridgeClient>> agents;
    for (const char* id : {"d", "e", "f"}) {
        agents.push_back(std::make_unique<BridgeClient>(server.bridge->port()));
        EXPECT_TRUE(answered(*agents.back(), id)) << id;
    }
    BridgeClient latecomer(server.bridge->port());
    EXPECT_EQ(latecomer.readLines(1), std::vector<std::string>{busy});
    EXPECT_TRUE(answered(agent, "g"));
}

// Many clients of our own at once, each connecting afresh for every request as VexelMCP does:
// none is ever told the bridge is busy, though each counts as unknown until its line is read.
TEST(VexelAgentBridgeServer, NeverTurnsAwayClientsWithTheTokenWhileThereIsRoom) {
    ServerFixture server;
    constexpr int clients = 48;
    constexpr int pingsEach = 25;
    std::atomic<int> answered{0}, busy{0}, other{0}, finished{0};
    QEventLoop waiting;
    // Lives on the main thread, so a call queued to it runs in that thread's loop, whichever
    // worker posts it.
    QObject receiver;
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            for (int p = 0; p < pingsEach; ++p) {
                const std::string id = std::to_string(c) + "-" + std::to_string(p);
                // roundTrip opens and closes its own socket and pumps no events, so the workers
                // depend on the main thread running the loop below.
                const std::vector<std::string> lines =
                    bridgetest::roundTrip(server.bridge->port(), server.request(id, "null") + "\n");
                if (lines == std::vector<std::string>{R"({"id":")" + id + R"(","result":null})"})
                    ++answered;
                else if (!lines.empty() && lines[0].find("busy") != std::string::npos)
                    ++busy;
                else
                    ++other;
            }
            // Only the last worker to finish sees the count reach 48. The quit is queued because
            // it may be posted before exec() starts: a queued call waits for the loop, while a
            // direct quit would be lost.
            if (++finished == clients)
                QMetaObject::invokeMethod(
                    &receiver, [&] { waiting.quit(); }, Qt::QueuedConnection);
        });
    // Ends the loop if some worker never finishes. The counts below then show the failure, as a
    // round trip without an answer is counted under other.
    QTimer::singleShot(std::chrono::seconds(120), &waiting, &QEventLoop::quit);
    waiting.exec();
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(busy.load(), 0);
    EXPECT_EQ(other.load(), 0);
    EXPECT_EQ(answered.load(), clients * pingsEach);
}

TEST(VexelAgentBridgeServer, BoundsAPeerThatHasNotShownTheToken) {
    ServerFixture server(
        [](VexelAgentBridge::Options& options) { options.limits.unverifiedBufferBytes = 1024; });

    BridgeClient stranger(server.bridge->port());
    // 4096 bytes without a line feed pass the 1024 allowed here, so the refusal must come before
    // any line is complete.
    stranger.send(std::string(4096, 'a'));
    EXPECT_EQ(
        stranger.readLines(1),
        std::vector<std::string>{
            R"({"error":{"code":-32700,"message":"The request is too large for the Vexelo agent bridge."}})"});
    EXPECT_TRUE(stranger.closedWithin(std::chrono::seconds(2)));

    // The token's text in a long line lets it through.
    BridgeClient agent(server.bridge->port());
    const std::string longParams = '"' + std::string(4096, 'b') + '"';
    const std::string line = server.request("long", "echo", longParams);
    // request() puts the token near the start, so this part already holds it. More than 4096 bytes
    // are then waiting, and the silence checked next shows that the bridge neither refuses nor
    // answers until the line ends.
    agent.send(line.substr(0, line.size() - 10));
    EXPECT_TRUE(agent.readLines(1, std::chrono::milliseconds(100)).empty());
    agent.send(line.substr(line.size() - 10) + "\n");
    EXPECT_EQ(agent.readLines(1).size(), 1u);

    // The token past the head of an unfinished long line does not let it through.
    BridgeClient late(server.bridge->port());
    // Here the 2048 bytes of params come first, so the token starts beyond the 1024 allowed to a
    // stranger.
    late.send(R"({"id":"late","method":"echo","params":")" + std::string(2048, 'c') +
              R"(","token":")" + server.bridge->token());
    EXPECT_TRUE(late.closedWithin(std::chrono::seconds(2)));
}

// A client that closes its connection is gone for the calls it sent, which hear of it (a call
// still held back is then dropped), and their answers go nowhere, never to the next client.
TEST(VexelAgentBridgeServer, DropsTheAnswerOfAClientThatHasGoneAndTellsItsCalls) {
    ServerFixture server;
    {
        // The scope closes the connection while its call is still held, which is the situation
        // under test.
        BridgeClient gone(server.bridge->port());
        gone.send(server.request("gone", "later") + "\n");
        ASSERT_TRUE(bridgetest::pumpUntil([&] { return server.held.size() == 1; }));
        EXPECT_FALSE(server.held[0].callerHasGone());
    }
    // The loop has seen the close once the call knows, so the next connection may take the same
    // descriptor.
    EXPECT_TRUE(bridgetest::pumpUntil([&] { return server.held[0].callerHasGone(); }));
    BridgeClient next(server.bridge->port());
    next.send(server.request("next", "later") + "\n");
    ASSERT_TRUE(bridgetest::pumpUntil([&] { return server.held.size() == 2; }));
    EXPECT_FALSE(server.held[1].callerHasGone());
    // Completed only after the second client has connected and sent its own call. If answers were
    // matched to the descriptor alone, this text could reach that client.
    server.held[0]({VexelJSONValue::string("for the first client"), nullptr});
    EXPECT_TRUE(next.readLines(1, std::chrono::milliseconds(200)).empty());
    server.held[1]({VexelJSONValue::string("for the second"), nullptr});
    EXPECT_EQ(next.readLines(1),
              std::vector<std::string>{R"({"id":"next","result":"for the second"})"});
}

// Sets an environment variable for the scope, and puts back what was there.
class ScopedEnvironment {
public:
    // Keeps the name's pointer without copying the text, so the name must outlive the object; the
    // uses here pass literals.
    ScopedEnvironment(const char* name, const char* value) : m_name(name) {
        // The old value is copied before setenv, which may change or release the text getenv
        // returned.
        if (const char* old = std::getenv(name)) m_old = old;
        ::setenv(name, value, 1);
    }
    ~ScopedEnvironment() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    // Empty when the variable was not set at all, so the destructor removes it instead of leaving
    // an empty value behind.
    std::optional<std::string> m_old;
};

TEST(VexelAgentBridgeServer, PublishesItsEndpointPrivately) {
    // The display goes with the endpoint: MCP clients start VexelMCP without one.
    const ScopedEnvironment display("DISPLAY", ":42");
    // Both variables are set before the fixture is built, because its constructor starts the
    // bridge that publishes them.
    const ScopedEnvironment cookie("XAUTHORITY", "/run/user/1000/xauth");
    ServerFixture server;
    const auto file = VexelAgentEndpoint::descriptorPath(server.home.path());
    // The word struct is needed because the function stat hides the type of the same name.
    struct stat fileStatus {
    }, folderStatus{};
    ASSERT_EQ(::stat(file.c_str(), &fileStatus), 0);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &folderStatus), 0);
    // The mask drops the file type bits. 0600 lets only the owner read and write the file, and
    // 0700 lets only the owner enter the folder, which matters because the file holds the token.
    EXPECT_EQ(fileStatus.st_mode & 0777, 0600u);
    EXPECT_EQ(folderStatus.st_mode & 0777, 0700u);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    // The whole text is compared, so key order, spacing and the port being a number are part of
    // the check.
    EXPECT_EQ(text.str(), R"({"display":":42","host":"127.0.0.1","port":)" +
                              std::to_string(server.bridge->port()) + R"(,"token":")" +
                              server.bridge->token() + R"(","xauthority":"/run/user/1000/xauth"})");
    // A second start while listening changes nothing.
    const auto port = server.bridge->port();
    server.bridge->start();
    EXPECT_EQ(server.bridge->port(), port);
}

TEST(BridgeLineFramer, SplitsLinesAndLimitsUnverifiedPeers) {
    BridgeLineLimits limits;
    // Small bounds keep the cases short: 16 bytes for a peer without the token, 64 for a line. The
    // token takes 11.
    limits.unverifiedBufferBytes = 16;
    limits.lineBytes = 64;
    const std::string token = "TOKEN-TOKEN";
    struct Case {
        const char* name;
        std::vector<std::string> writes;
        std::vector<std::string> lines;
        BridgeLineFramer::Verdict last;
    };
    using V = BridgeLineFramer::Verdict;
    // In the first case the empty line is dropped and "f" stays pending. The split token arrives
    // as 16 bytes, just at the bound, then 10 more: 26 is allowed because the token is whole once
    // the writes are joined. In the line length case 11 + 60 = 71 passes 64, so even the token
    // does not help.
    const std::vector<Case> cases = {
        {"lines across writes", {"ab", "c\nd", "e\n\nf"}, {"abc", "de"}, V::keepOpen},
        {"a stranger past the bound", {std::string(17, 'x')}, {}, V::tooLarge},
        {"the token split between writes",
         {std::string(10, 'x') + "TOKEN-", "TOKEN" + std::string(5, 'y')},
         {},
         V::keepOpen},
        {"the token in an earlier, short part",
         {"TOKEN-TOKEN", std::string(10, 'z')},
         {},
         V::keepOpen},
        {"a line past the length bound", {"TOKEN-TOKEN" + std::string(60, 'q')}, {}, V::tooLarge},
        {"a complete line under the bound",
         {std::string(15, 'w') + "\n"},
         {std::string(15, 'w')},
         V::keepOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BridgeLineFramer framer(token, limits);
        std::vector<std::string> lines;
        V verdict = V::keepOpen;
        // append adds to lines, so they gather over all writes, while the verdict is replaced each
        // time and only the last is compared.
        for (const std::string& write : c.writes) verdict = framer.append(write, lines);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(verdict, c.last);
    }
    // 40 bytes without the token pass the stranger's 16 but not the line's 64, so they are
    // accepted only because the framer was marked verified.
    BridgeLineFramer verified(token, limits);
    verified.markVerified();
    std::vector<std::string> lines;
    EXPECT_EQ(verified.append(std::string(40, 'v'), lines), V::keepOpen);
}

}  // namespace
}  // namespace vexelo
