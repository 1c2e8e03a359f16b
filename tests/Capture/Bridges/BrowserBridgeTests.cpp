#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "BridgeTestSupport.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/HTTPBridgeRequest.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {
namespace {

using testing::LoopbackClient;
using testing::ManualBridgeClock;
using testing::runUntil;
using testing::settle;

const std::string chromeOrigin = "chrome-extension://abcdefghijklmnopabcdefghijklmnop";
const std::string eventBody =
    R"({"schemaVersion":1,"source":"vexel.chrome","type":"browserEvent","eventType":"click",)"
    R"("t":99.5,"page":{"origin":"https://example.com","path":"/"}})";

std::string post(const std::string& body, const std::string& origin = chromeOrigin,
                 const std::string& path = "/browser-events") {
    std::string r = "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    if (!origin.empty()) r += "Origin: " + origin + "\r\n";
    return r + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

TEST(HTTPBridgeRequest, ContentLengthLines) {
    struct Row {
        const char* line;
        std::optional<std::int64_t> value;
    };
    const Row rows[] = {
        {"Content-Length: 12", 12},   {"content-LENGTH:12", 12},
        {"Content-Length: \t+7 ", 7}, {"Content-Length: -3", -3},
        {"Content-Length: x", {}},    {"Content-Length:", {}},
        {"Content-Length:   ", {}},   {"Content-Type: 12", {}},
        {"::Content-Length: 4", 4},   {"Content-Length: 99999999999999999999", {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(HTTPBridgeRequest::contentLength(row.line), row.value) << row.line;
}

TEST(HTTPBridgeRequest, ParsesOnceTheLastNeededByteArrives) {
    const std::string whole =
        "POST  /browser-events HTTP/1.1\r\nContent-Length: x\r\n"
        "Content-Length: 5\r\nContent-Length: 9\r\n\r\nhelloEXTRA";
    EXPECT_EQ(HTTPBridgeRequest::parse(whole),
              (HTTPBridgeRequest{"POST", "/browser-events", std::nullopt, "hello"}));
    HTTPBridgeRequestReader reader(1000);
    for (std::size_t i = 0; i + 6 < whole.size(); ++i) {
        ASSERT_EQ(reader.append(whole.substr(i, 1)), HTTPBridgeRequestReader::State::incomplete);
        ASSERT_FALSE(HTTPBridgeRequest::parse(whole.substr(0, i + 1)));
    }
    EXPECT_EQ(reader.append(whole.substr(whole.size() - 6)),
              HTTPBridgeRequestReader::State::complete);
    EXPECT_EQ(reader.request().body, "hello");

    using State = HTTPBridgeRequestReader::State;
    EXPECT_EQ(HTTPBridgeRequestReader(1000).append("GET\r\n\r\n"), State::unusable);
    EXPECT_EQ(HTTPBridgeRequestReader(1000).append("GET /\xff HTTP/1.1\r\n\r\n"), State::unusable);
    EXPECT_EQ(HTTPBridgeRequestReader(1000).append("POST / H\r\nContent-Length: -1\r\n\r\n"),
              State::badRequest);
    EXPECT_EQ(HTTPBridgeRequestReader(100).append("POST / H\r\nContent-Length: 200\r\n\r\n"),
              State::tooLarge);
    EXPECT_EQ(HTTPBridgeRequestReader(100).append(std::string(101, 'a')), State::tooLarge);
}

TEST(HTTPBridgeRequest, OnlyExtensionOriginsCount) {
    EXPECT_TRUE(isBrowserExtensionOrigin(chromeOrigin));
    EXPECT_TRUE(
        isBrowserExtensionOrigin("safari-web-extension://E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
    for (const char* origin : {"https://example.com", "null", "chrome-extension://short",
                               "chrome-extension://abcdefghijklmnopabcdefghijklmnoz",
                               "safari-web-extension://", "moz-extension://abc", ""})
        EXPECT_FALSE(isBrowserExtensionOrigin(origin)) << origin;
}

TEST(BrowserSource, DisplayNames) {
    EXPECT_EQ(browserSourceDisplayName("vexel.chrome"), "Chrome");
    EXPECT_EQ(browserSourceDisplayName("vexel.safari"), "Safari");
    EXPECT_FALSE(browserSourceDisplayName("Vexel.Chrome"));
    EXPECT_FALSE(browserSourceDisplayName(std::nullopt));
}

// The bridge's log lines while one of these lives.
class BrowserBridgeLog {
public:
    BrowserBridgeLog() {
        Logger::setSink([this](LogLevel, std::string_view category, std::string_view text) {
            if (category == "com.kelvar.BrowserBridge") lines.emplace_back(text);
        });
    }
    ~BrowserBridgeLog() { Logger::setSink({}); }
    BrowserBridgeLog(const BrowserBridgeLog&) = delete;
    BrowserBridgeLog& operator=(const BrowserBridgeLog&) = delete;
    std::size_t count(std::string_view part) const {
        return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    std::vector<std::string> lines;
};

class BrowserBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing::ensureApplication();
        bridge = makeBridge();
        ASSERT_TRUE(bridge->listenerReady());
    }
    void TearDown() override {
        bridge.reset();
        settle();
    }
    std::unique_ptr<BrowserBridge> makeBridge(BrowserBridge::Limits limits = {},
                                              std::uint16_t port = 0, std::string procNet = {}) {
        BrowserBridge::Options options;
        options.port = port;
        options.clock = clock;
        options.limits = limits;
        options.procNetFolder = std::move(procNet);
        return std::make_unique<BrowserBridge>(std::move(options));
    }
    // Sends the bytes and returns the whole answer, once the bridge has closed the connection.
    std::string exchange(const std::string& request, BrowserBridge* b = nullptr) {
        LoopbackClient client((b ? b : bridge.get())->port());
        EXPECT_TRUE(client.connected());
        client.send(request);
        EXPECT_TRUE(runUntil([&] { return client.closedByPeer(); }));
        return client.received();
    }
    static std::string statusLine(const std::string& answer) {
        return answer.substr(0, answer.find("\r\n"));
    }
    static std::string bodyOf(const std::string& answer) {
        return answer.substr(answer.find("\r\n\r\n") + 4);
    }

    std::shared_ptr<ManualBridgeClock> clock = std::make_shared<ManualBridgeClock>();
    std::unique_ptr<BrowserBridge> bridge;
};

TEST_F(BrowserBridgeTest, AnswersEveryRequestWithThePartsReplies) {
    struct Row {
        const char* name;
        std::string request;
        const char* status;
        const char* body;
    };
    const Row rows[] = {
        {"preflight", "OPTIONS /anything HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc",
         "HTTP/1.1 204 No Content", ""},
        {"GET", "GET /browser-events HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found", "Not Found"},
        {"trailing slash", post(eventBody, chromeOrigin, "/browser-events/"),
         "HTTP/1.1 404 Not Found", "Not Found"},
        {"query", post(eventBody, chromeOrigin, "/browser-events?x=1"), "HTTP/1.1 404 Not Found",
         "Not Found"},
        {"lower-case method",
         "post /browser-events HTTP/1.1\r\nOrigin: " + chromeOrigin + "\r\n\r\n",
         "HTTP/1.1 404 Not Found", "Not Found"},
        {"no Content-Length",
         "POST /browser-events HTTP/1.1\r\nOrigin: " + chromeOrigin + "\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "Invalid JSON"},
        {"not an event", post(R"({"source":"vexel.chrome"})"), "HTTP/1.1 400 Bad Request",
         "Invalid JSON"},
        {"a web page", post(eventBody, "https://example.com"), "HTTP/1.1 403 Forbidden",
         "Forbidden"},
        {"no origin", post(eventBody, ""), "HTTP/1.1 403 Forbidden", "Forbidden"},
        {"negative length", "POST /browser-events HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
         "HTTP/1.1 400 Bad Request", "Bad Request"},
        {"pipelined", post(eventBody) + "GET / HTTP/1.1\r\n\r\n", "HTTP/1.1 204 No Content", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string answer = exchange(row.request);
        EXPECT_EQ(statusLine(answer), row.status);
        EXPECT_EQ(bodyOf(answer), row.body);
        EXPECT_NE(answer.find("\r\nAccess-Control-Allow-Origin: *\r\n"
                              "Access-Control-Allow-Methods: POST, OPTIONS\r\n"
                              "Access-Control-Allow-Headers: Content-Type\r\n"
                              "Content-Length: " +
                              std::to_string(std::string(row.body).size()) +
                              "\r\nConnection: close\r\n\r\n"),
                  std::string::npos);
    }
}

TEST_F(BrowserBridgeTest, EventsUpdateTheLatestAndARecordingCollectsThem) {
    int latestEventChanges = 0;
    auto subscription = bridge->observable().subscribe([&](const BrowserBridgeChanges& c) {
        if (c.contains(BrowserBridgeChanges::latestEvent)) ++latestEventChanges;
    });
    // Between recordings only the latest event moves.
    EXPECT_EQ(statusLine(exchange(post(eventBody))), "HTTP/1.1 204 No Content");
    ASSERT_TRUE(runUntil([&] { return bridge->latestEvent().has_value(); }));
    EXPECT_EQ(bridge->latestEvent()->t, 99.5);
    EXPECT_EQ(bridge->latestEventAt(), clock->now());
    EXPECT_TRUE(bridge->recordedEvents().empty());

    bridge->setRecordingStartedAt(clock->now());
    clock->advance(1.25);
    exchange(post(eventBody));
    clock->advance(1.0);
    exchange(post(eventBody));
    ASSERT_EQ(bridge->recordedEvents().size(), 2u);
    EXPECT_EQ(bridge->recordedEvents()[0].t, 1.25);
    EXPECT_EQ(bridge->recordedEvents()[1].t, 2.25);
    EXPECT_EQ(bridge->latestEvent()->t, 99.5);  // the latest keeps what was posted
    EXPECT_EQ(bridge->latestEventAt(), clock->now());
    EXPECT_EQ(latestEventChanges, 1);  // equal events do not notify again

    // A start in the future records nothing.
    bridge->setRecordingStartedAt(Date{clock->now().timeIntervalSinceReferenceDate + 5});
    exchange(post(eventBody));
    EXPECT_EQ(bridge->recordedEvents().size(), 2u);
}

TEST_F(BrowserBridgeTest, SlowOversizedAndUnfinishedRequests) {
    // A header block in pieces and the body after it.
    {
        LoopbackClient client(bridge->port());
        const std::string request = post(eventBody);
        client.send(request.substr(0, 10));
        settle();
        client.send(request.substr(10, 50));
        settle();
        EXPECT_FALSE(client.closedByPeer());
        client.send(request.substr(60));
        ASSERT_TRUE(runUntil([&] { return client.closedByPeer(); }));
        EXPECT_EQ(statusLine(client.received()), "HTTP/1.1 204 No Content");
    }
    // A request line of one token waits for the peer's end, then 400.
    {
        LoopbackClient client(bridge->port());
        client.send("JUNK\r\n\r\n");
        settle();
        EXPECT_FALSE(client.closedByPeer());
        client.socket().disconnectFromHost();
        ASSERT_TRUE(runUntil([&] { return bridge->port() && client.closedByPeer(); }));
    }
    // Too large, announced or sent.
    BrowserBridge::Limits limits;
    limits.maxRequestBytes = 1024;
    auto small = makeBridge(limits);
    EXPECT_EQ(statusLine(exchange(post(std::string(2000, ' ')), small.get())),
              "HTTP/1.1 413 Payload Too Large");
    EXPECT_EQ(statusLine(exchange("POST /browser-events HTTP/1.1\r\n" + std::string(2000, 'X'),
                                  small.get())),
              "HTTP/1.1 413 Payload Too Large");
    // A sender that stops: answered when the time limit passes.
    LoopbackClient slow(small->port());
    slow.send("POST /browser-events HTTP/1.1\r\n");
    settle();
    clock->advance(limits.requestTimeLimitSeconds - 0.5);
    settle();
    EXPECT_FALSE(slow.closedByPeer());
    clock->advance(0.5);
    ASSERT_TRUE(runUntil([&] { return slow.closedByPeer(); }));
    EXPECT_EQ(statusLine(slow.received()), "HTTP/1.1 408 Request Timeout");
}

TEST_F(BrowserBridgeTest, HalfClosedPeerGetsBadRequest) {
    LoopbackClient client(bridge->port());
    client.send("POST /browser-events HTTP/1.1\r\nContent-Length: 50\r\n\r\nshort");
    settle();
    ::shutdown(static_cast<int>(client.socket().socketDescriptor()), SHUT_WR);
    ASSERT_TRUE(runUntil([&] { return client.received().find("\r\n\r\n") != std::string::npos; }));
    EXPECT_EQ(statusLine(client.received()), "HTTP/1.1 400 Bad Request");
    EXPECT_EQ(bodyOf(client.received()), "Bad Request");
}

TEST_F(BrowserBridgeTest, CurlPostsAnEventLikeAnExtension) {
    QProcess curl;
    curl.start(
        "curl",
        {"-s", "-i", "-X", "POST", "-H", QString::fromStdString("Origin: " + chromeOrigin), "-H",
         "Content-Type: application/json", "--data-binary", QString::fromStdString(eventBody),
         QString("http://127.0.0.1:%1/browser-events").arg(bridge->port())});
    ASSERT_TRUE(runUntil([&] { return curl.state() == QProcess::NotRunning; }, 20000));
    const std::string out = curl.readAllStandardOutput().toStdString();
    EXPECT_EQ(statusLine(out), "HTTP/1.1 204 No Content");
    ASSERT_TRUE(bridge->latestEvent());
    EXPECT_EQ(bridge->latestEvent()->source, "vexel.chrome");
    EXPECT_EQ(browserSourceDisplayName(bridge->latestEvent()->source), "Chrome");

    // A plain page's request, as a browser would send it.
    QProcess page;
    page.start("curl",
               {"-s", "-o", "/dev/null", "-w", "%{http_code}", "-X", "POST", "-H",
                "Origin: https://evil.example", "--data-binary", QString::fromStdString(eventBody),
                QString("http://127.0.0.1:%1/browser-events").arg(bridge->port())});
    ASSERT_TRUE(runUntil([&] { return page.state() == QProcess::NotRunning; }, 20000));
    EXPECT_EQ(page.readAllStandardOutput().toStdString(), "403");
}

// A client run as the user `as` posts one event through bash's own TCP redirection, so nothing
// of this process's own makes the connection. What it received comes back.
std::string postAs(std::optional<std::string> as, std::uint16_t port) {
    const std::string request = post(eventBody);
    QStringList command = {QStringLiteral("bash"), QStringLiteral("-c"),
                           QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && printf '%s' \"$0\" "
                                          ">&3 && cat <&3")
                               .arg(port),
                           QString::fromStdString(request)};
    if (as)
        command = QStringList{QStringLiteral("--reuid=") + QString::fromStdString(*as),
                              QStringLiteral("--regid=") + QString::fromStdString(*as),
                              QStringLiteral("--clear-groups")} +
                  command;
    QProcess client;
    client.start(as ? QStringLiteral("setpriv") : command.takeFirst(), command);
    EXPECT_TRUE(runUntil([&] { return client.state() == QProcess::NotRunning; }, 20000));
    return client.readAllStandardOutput().toStdString();
}

TEST_F(BrowserBridgeTest, APeerOfAnotherUserIsRefusedWithNothingRead) {
    // This process's own client is heard: the client works.
    EXPECT_EQ(statusLine(postAs(std::nullopt, bridge->port())), "HTTP/1.1 204 No Content");
    ASSERT_TRUE(bridge->latestEvent());
    bridge->setRecordingStartedAt(clock->now());

    // A socket table that lists a peer as someone else's: refused before any read.
    {
        BrowserBridgeLog log;
        const std::filesystem::path fake = std::filesystem::temp_directory_path() /
                                           ("vexelo-browser-net-" + Uuid::random().uuidString());
        std::filesystem::create_directories(fake);
        auto guarded = makeBridge({}, 0, fake.string());
        LoopbackClient stranger(guarded->port());
        ASSERT_TRUE(stranger.connected());
        char line[256];
        std::snprintf(line, sizeof line,
                      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when "
                      "retrnsmt   uid  timeout inode\n"
                      "   0: 0100007F:%04X 0100007F:%04X 01 00000000:00000000 00:00000000 "
                      "00000000  %u        0 1 1 0000000000000000 20 4 30 10 -1\n",
                      stranger.socket().localPort(), guarded->port(), ::getuid() + 1);
        std::ofstream(fake / "tcp") << line;
        guarded->setRecordingStartedAt(clock->now());
        stranger.send(post(eventBody));
        EXPECT_TRUE(runUntil([&] { return stranger.closedByPeer(); }));
        EXPECT_EQ(stranger.received(), "");
        EXPECT_FALSE(guarded->latestEvent());
        EXPECT_TRUE(guarded->recordedEvents().empty());
        EXPECT_EQ(log.count("Browser bridge refused a connection of user " +
                            std::to_string(::getuid() + 1) + "."),
                  1u);
        std::filesystem::remove_all(fake);
    }

    // A real process of another user.
    if (::getuid() != 0 || QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        GTEST_SKIP() << "running a client as another user needs root and setpriv";
    BrowserBridgeLog log;
    const std::string answer = postAs("65534", bridge->port());
    EXPECT_EQ(answer, "");
    EXPECT_TRUE(bridge->recordedEvents().empty());
    EXPECT_EQ(log.count("Browser bridge refused a connection of user "), 1u);
    EXPECT_EQ(log.count("Failed to decode") + log.count("origin"), 0u) << "the request was read";
}

TEST_F(BrowserBridgeTest, ARecordingKeepsEventsUpToItsBoundAndSaysSoOnce) {
    const std::string body = eventBody;
    struct Row {
        const char* name;
        std::size_t events;
        std::size_t bytes;
        std::size_t kept;
    };
    const Row rows[] = {
        {"count", 3, 1 << 20, 3},
        {"bytes", 1000, body.size() * 2 + body.size() / 2, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BrowserBridge::Limits limits;
        limits.maxRecordedEvents = row.events;
        limits.maxRecordedBytes = row.bytes;
        auto bounded = makeBridge(limits);
        BrowserBridgeLog log;
        for (int recording = 0; recording < 2; ++recording) {
            bounded->setRecordingStartedAt(clock->now());
            bounded->setRecordedEvents({});
            for (int i = 1; i <= 8; ++i) {
                clock->advance(1);
                std::string numbered = body;
                numbered.replace(numbered.find("99.5"), 4, std::to_string(i));
                // Past the bound every post is still answered and still the latest event.
                EXPECT_EQ(statusLine(exchange(post(numbered), bounded.get())),
                          "HTTP/1.1 204 No Content");
                ASSERT_TRUE(bounded->latestEvent());
                EXPECT_EQ(bounded->latestEvent()->t, i);
            }
            // The first ones are kept, whole and in order.
            ASSERT_EQ(bounded->recordedEvents().size(), row.kept);
            for (std::size_t k = 0; k < row.kept; ++k)
                EXPECT_EQ(bounded->recordedEvents()[k].t, double(k + 1));
            EXPECT_EQ(log.count("keeps no more events for this recording"),
                      std::size_t(recording + 1));
            bounded->setRecordingStartedAt(std::nullopt);
        }
    }
}

TEST_F(BrowserBridgeTest, APortInUseGivesTheStartErrorAndRestartRetries) {
    QTcpServer blocker;
    ASSERT_TRUE(blocker.listen(QHostAddress::LocalHost, 0));
    const std::uint16_t port = blocker.serverPort();
    auto second = makeBridge({}, port);
    EXPECT_FALSE(second->hasListener());
    EXPECT_FALSE(second->listenerReady());
    EXPECT_EQ(second->listenerErrorDescription(),
              "Could not start the browser telemetry bridge on port " + std::to_string(port) + ".");
    blocker.close();
    second->restart();
    EXPECT_TRUE(second->listenerReady());
    EXPECT_FALSE(second->listenerErrorDescription());
    EXPECT_EQ(statusLine(exchange("OPTIONS / HTTP/1.1\r\n\r\n", second.get())),
              "HTTP/1.1 204 No Content");
    second->start();  // a listener exists: nothing changes
    EXPECT_TRUE(second->listenerReady());
}

TEST_F(BrowserBridgeTest, AnAcceptWithoutDescriptorsLeavesTheBridgeListening) {
    // A connection waits in the backlog while the process has no descriptor left for it.
    const int waiting = testing::connectWaiting(bridge->port());
    ASSERT_GE(waiting, 0);
    ASSERT_TRUE(testing::settleWithoutDescriptors());

    EXPECT_TRUE(bridge->hasListener());
    EXPECT_TRUE(bridge->listenerReady());
    EXPECT_FALSE(bridge->listenerErrorDescription());
    clock->advance(1);
    // The connection that waited is answered...
    const std::string preflight = "OPTIONS / HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::send(waiting, preflight.data(), preflight.size(), 0),
              static_cast<ssize_t>(preflight.size()));
    std::string answer;
    EXPECT_TRUE(runUntil([&] {
        char buffer[512];
        const ssize_t n = ::recv(waiting, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) answer.append(buffer, static_cast<std::size_t>(n));
        return answer.find("\r\n\r\n") != std::string::npos;
    }));
    EXPECT_EQ(statusLine(answer), "HTTP/1.1 204 No Content");
    ::close(waiting);
    settle();
    // ...and so is every later one, without waiting again.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(statusLine(exchange(preflight)), "HTTP/1.1 204 No Content");
}

}  // namespace
}  // namespace vexelo
