#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BridgeTestSupport.h"
#include "Vexelo/Capture/Bridges/BrowserBridge.h"
#include "Vexelo/Capture/Bridges/IDEBridge.h"
#include "Vexelo/Capture/Bridges/LoopbackPeer.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Foundation/Uuid.h"

namespace vexelo {
namespace {

using testing::ManualBridgeClock;
using testing::runUntil;
using testing::settle;
using Outcome = LoopbackPeerLookup::Outcome;

TcpEndpoint ipv4(const char* dotted, std::uint16_t port) {
    in_addr address{};
    ::inet_pton(AF_INET, dotted, &address);
    TcpEndpoint endpoint;
    endpoint.address[10] = endpoint.address[11] = 0xFF;
    std::memcpy(endpoint.address.data() + 12, &address, 4);
    endpoint.port = port;
    return endpoint;
}

// One line of a /proc/net/tcp table, the addresses written as the kernel writes them.
std::string tableLine(const TcpEndpoint& local, const TcpEndpoint& remote, unsigned state,
                      unsigned uid, unsigned long inode) {
    auto hex = [](const TcpEndpoint& e) {
        std::uint32_t word = 0;
        std::memcpy(&word, e.address.data() + 12, 4);
        char text[16];
        std::snprintf(text, sizeof text, "%08X:%04X", word, e.port);
        return std::string(text);
    };
    char line[256];
    std::snprintf(line, sizeof line,
                  "   0: %s %s %02X 00000000:00000000 00:00000000 00000000 %5u        0 %lu 1 "
                  "0000000000000000 20 4 30 10 -1\n",
                  hex(local).c_str(), hex(remote).c_str(), state, uid, inode);
    return line;
}

const char* const tableHeader =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout "
    "inode\n";

TEST(LoopbackPeer, ATableSpeaksOnlyThroughOneLiveSocketWithTheWholeTuple) {
    const TcpConnectionEnds ends{ipv4("127.0.0.200", 40000), ipv4("127.0.0.1", 49153)};
    const TcpEndpoint& peer = ends.peer;
    const TcpEndpoint& us = ends.local;
    constexpr unsigned established = 0x01, finWait2 = 0x05, timeWait = 0x06, listen = 0x0A;
    struct Row {
        const char* name;
        std::vector<std::string> lines;
        LoopbackPeerLookup expected;
    };
    const Row rows[] = {
        {"the live socket names its owner",
         {tableLine(peer, us, established, 1000, 77)},
         {Outcome::owner, 1000}},
        {"a stranger's leftovers from other addresses on the same ports say nothing",
         {tableLine(ipv4("127.0.0.2", 40000), us, timeWait, 0, 0),
          tableLine(ipv4("127.0.0.3", 40000), us, established, 0, 5),
          tableLine(peer, us, established, 65534, 78)},
         {Outcome::owner, 65534}},
        {"our own end of the connection is not the peer's",
         {tableLine(us, peer, established, 0, 79)},
         {Outcome::none, 0}},
        {"a port of another listener does not match",
         {tableLine(peer, ipv4("127.0.0.1", 49152), established, 0, 80)},
         {Outcome::none, 0}},
        {"TIME_WAIT of the very tuple is nobody's",
         {tableLine(peer, us, timeWait, 0, 0)},
         {Outcome::none, 0}},
        {"an orphan that has shut down is nobody's",
         {tableLine(peer, us, finWait2, 0, 0)},
         {Outcome::none, 0}},
        {"a socket still held after shutting its side down is its owner's",
         {tableLine(peer, us, finWait2, 1000, 81)},
         {Outcome::owner, 1000}},
        {"a listener on the peer's address is no connection",
         {tableLine(peer, us, listen, 0, 82)},
         {Outcome::none, 0}},
        {"two live sockets with the tuple are not trusted",
         {tableLine(peer, us, established, 0, 83), tableLine(peer, us, established, 1000, 84)},
         {Outcome::ambiguous, 0}},
        {"a line cut short is passed over",
         {"   0: 0100007F:9C40 0100007F:C001 01\n"},
         {Outcome::none, 0}},
    };
    for (const Row& row : rows) {
        std::string table = tableHeader;
        for (const auto& line : row.lines) table += line;
        EXPECT_EQ(loopbackPeerInTable(table, ends), row.expected) << row.name;
    }

    // IPv6 lines: ::1 and IPv4-mapped loopback compare by their whole address.
    TcpEndpoint v6peer;
    v6peer.address[15] = 1;
    v6peer.port = 40000;
    TcpEndpoint v6us = v6peer;
    v6us.port = 49153;
    const std::string v6 =
        std::string(tableHeader) +
        "   0: 00000000000000000000000001000000:9C40 00000000000000000000000001000000:C001 01 "
        "00000000:00000000 00:00000000 00000000  1000        0 90 1 0 20 4 30 10 -1\n"
        "   1: 0000000000000000FFFF0000C800007F:9C40 0000000000000000FFFF00000100007F:C001 01 "
        "00000000:00000000 00:00000000 00000000  1002        0 92 1 0 20 4 30 10 -1\n";
    EXPECT_EQ(loopbackPeerInTable(v6, {v6peer, v6us}), (LoopbackPeerLookup{Outcome::owner, 1000}));
    EXPECT_EQ(loopbackPeerInTable(v6, ends), (LoopbackPeerLookup{Outcome::owner, 1002}));
}

// A blocking loopback client bound to `source`; -1 when it cannot connect.
int connectFrom(const char* source, std::uint16_t sourcePort, std::uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_port = htons(sourcePort);
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(LoopbackPeer, TheKernelNamesTheOwnerOfALiveConnectionAndNobodyForAClosedOne) {
    testing::ensureApplication();
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 8), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    const std::uint16_t port = ntohs(address.sin_port);

    const int client = connectFrom("127.0.0.7", 0, port);
    ASSERT_GE(client, 0);
    const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted, 0);
    const auto ends = tcpConnectionEnds(accepted);
    ASSERT_TRUE(ends);
    EXPECT_EQ(ends->peer.address, ipv4("127.0.0.7", 0).address);
    EXPECT_EQ(ends->local.port, port);
    const LoopbackPeerLookup live{Outcome::owner, ::getuid()};
    EXPECT_EQ(loopbackPeerFromKernel(*ends), live);
    EXPECT_EQ(loopbackPeerInTables("/proc/net", *ends), live);
    EXPECT_EQ(loopbackPeerRefusal(accepted), std::nullopt);

    // The client closes first: its end is left orphaned, then in TIME_WAIT, listed as root's.
    ::close(client);
    char byte;
    EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0);
    EXPECT_EQ(loopbackPeerFromKernel(*ends).outcome, Outcome::none);
    EXPECT_EQ(loopbackPeerInTables("/proc/net", *ends).outcome, Outcome::none);
    EXPECT_EQ(loopbackPeerRefusal(accepted), "a connection whose owner is unknown");
    ::close(accepted);
    ::close(listener);

    // Over ::1, where the IPv6 table lists it.
    const int listener6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address6{};
    address6.sin6_family = AF_INET6;
    address6.sin6_addr = in6addr_loopback;
    if (::bind(listener6, reinterpret_cast<sockaddr*>(&address6), sizeof address6) != 0) {
        ::close(listener6);
        GTEST_SKIP() << "no IPv6 loopback";
    }
    ASSERT_EQ(::listen(listener6, 8), 0);
    length = sizeof address6;
    ::getsockname(listener6, reinterpret_cast<sockaddr*>(&address6), &length);
    const int client6 = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(client6, reinterpret_cast<sockaddr*>(&address6), sizeof address6), 0);
    const int accepted6 = ::accept4(listener6, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(accepted6, 0);
    const auto ends6 = tcpConnectionEnds(accepted6);
    ASSERT_TRUE(ends6);
    EXPECT_FALSE(ends6->peer.isIPv4Mapped());
    EXPECT_EQ(loopbackPeerFromKernel(*ends6), live);
    EXPECT_EQ(loopbackPeerInTables("/proc/net", *ends6), live);
    ::close(client6);
    ::close(accepted6);
    ::close(listener6);
}

// The kernel's answer when it has no diagnostics for TCP, the same as for a socket it cannot find.
std::optional<std::string> noHandlerAnswer(std::string_view request, int& asked) {
    ++asked;
    nlmsghdr asking{};
    if (request.size() < sizeof asking) return std::nullopt;
    std::memcpy(&asking, request.data(), sizeof asking);
    struct {
        nlmsghdr header;
        nlmsgerr error;
    } answer{};
    answer.header.nlmsg_len = sizeof answer;
    answer.header.nlmsg_type = NLMSG_ERROR;
    answer.header.nlmsg_seq = asking.nlmsg_seq;
    answer.error.error = -ENOENT;
    answer.error.msg = asking;
    return std::string(reinterpret_cast<const char*>(&answer), sizeof answer);
}

// A listener on the loopback address of `family`, its port; -1 when it cannot listen.
int loopbackListener(int family, std::uint16_t& port) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_storage address{};
    socklen_t length = 0;
    if (family == AF_INET) {
        auto& in = reinterpret_cast<sockaddr_in&>(address);
        in.sin_family = AF_INET;
        in.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof in;
    } else {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(address);
        in6.sin6_family = AF_INET6;
        in6.sin6_addr = in6addr_loopback;
        length = sizeof in6;
    }
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(family == AF_INET ? reinterpret_cast<sockaddr_in&>(address).sin_port
                                   : reinterpret_cast<sockaddr_in6&>(address).sin6_port);
    return fd;
}

// The next connection of `listener`, waited for at most 10 s; -1 when none came.
int acceptWithin(int listener) {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, 10000) != 1) return -1;
    return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
}

TEST(LoopbackPeer, WhenTheKernelCannotTellAMissingSocketFromAMissingHandlerTheTablesJudge) {
    int asked = 0;
    const SocketDiagnosticsExchange kernel = [&](std::string_view request) {
        return noHandlerAnswer(request, asked);
    };
    const std::string unknown = "a connection whose owner is unknown";

    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "127.0.0.1" : "::1");
        std::uint16_t port = 0;
        const int listener = loopbackListener(family, port);
        if (listener < 0 && family == AF_INET6) GTEST_SKIP() << "no IPv6 loopback";
        ASSERT_GE(listener, 0);
        const int client = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_storage to{};
        socklen_t toLength = sizeof to;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&to), &toLength);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&to), toLength), 0);
        const int accepted = acceptWithin(listener);
        ASSERT_GE(accepted, 0);
        const auto ends = tcpConnectionEnds(accepted);
        ASSERT_TRUE(ends);

        asked = 0;
        EXPECT_EQ(loopbackPeerFromKernel(*ends, kernel).outcome, Outcome::unavailable);
        EXPECT_EQ(loopbackPeerRefusal(accepted, {}, kernel), std::nullopt);
        EXPECT_EQ(asked, 2);

        // Once the client has gone, the tables know no live socket with the tuple either.
        ::close(client);
        char byte;
        EXPECT_EQ(::recv(accepted, &byte, 1, 0), 0);
        EXPECT_EQ(loopbackPeerRefusal(accepted, {}, kernel), unknown);
        ::close(accepted);
        ::close(listener);
    }
}

constexpr uid_t nobodyID = 65534;

TEST(LoopbackPeer, WhenTheKernelCannotTellTheTablesStillRefuseAnotherUsersConnection) {
    if (::getuid() != 0) GTEST_SKIP() << "making connections as another user needs root";
    int asked = 0;
    const SocketDiagnosticsExchange kernel = [&](std::string_view request) {
        return noHandlerAnswer(request, asked);
    };
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "127.0.0.1" : "::1");
        std::uint16_t port = 0;
        const int listener = loopbackListener(family, port);
        if (listener < 0 && family == AF_INET6) GTEST_SKIP() << "no IPv6 loopback";
        ASSERT_GE(listener, 0);
        sockaddr_storage to{};
        socklen_t toLength = sizeof to;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&to), &toLength);
        // As nobody: connect, then hold the connection until this end closes it (at most 10 s).
        // System calls only: the test process has threads.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
                ::syscall(SYS_setresgid, nobodyID, nobodyID, nobodyID) != 0 ||
                ::syscall(SYS_setresuid, nobodyID, nobodyID, nobodyID) != 0)
                ::_exit(2);
            const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&to), toLength) != 0) ::_exit(3);
            timeval wait{10, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char byte;
            (void)::recv(fd, &byte, 1, 0);
            ::_exit(0);
        }
        const int accepted = acceptWithin(listener);
        EXPECT_GE(accepted, 0);
        if (accepted >= 0) {
            asked = 0;
            EXPECT_EQ(loopbackPeerRefusal(accepted, {}, kernel), "a connection of user 65534");
            EXPECT_EQ(asked, 1);
            ::close(accepted);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        ::close(listener);
    }
}

// ---- Another user against the real listeners ------------------------------------------------

struct BridgeLog {
    BridgeLog() {
        Logger::setSink([this](LogLevel, std::string_view, std::string_view text) {
            lines.emplace_back(text);
        });
    }
    ~BridgeLog() { Logger::setSink({}); }
    BridgeLog(const BridgeLog&) = delete;
    BridgeLog& operator=(const BridgeLog&) = delete;
    std::size_t count(std::string_view part) const {
        return std::size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(part) != std::string::npos;
        }));
    }
    std::vector<std::string> lines;
};

constexpr int strangerConnections = 40;

// As the user nobody: 40 connect-and-close from 127.0.0.2 to 127.0.0.41, all from one source
// port, each sending `payload`; then one connection from 127.0.0.200 on the same port that sends
// it and waits (at most 5 s) for the bridge to answer or close. What the child runs is system
// calls only: the test process has threads.
pid_t attackAsNobody(std::uint16_t port, std::uint16_t sourcePort, const std::string& payload) {
    std::vector<std::string> sources;
    for (int i = 2; i < 2 + strangerConnections; ++i)
        sources.push_back("127.0.0." + std::to_string(i));
    const pid_t child = ::fork();
    if (child != 0) return child;
    if (::syscall(SYS_setgroups, 0, nullptr) != 0 ||
        ::syscall(SYS_setresgid, nobodyID, nobodyID, nobodyID) != 0 ||
        ::syscall(SYS_setresuid, nobodyID, nobodyID, nobodyID) != 0)
        ::_exit(2);
    for (const std::string& source : sources) {
        const int fd = connectFrom(source.c_str(), sourcePort, port);
        if (fd < 0) ::_exit(3);
        (void)::send(fd, payload.data(), payload.size(), MSG_NOSIGNAL);
        ::close(fd);
    }
    const int last = connectFrom("127.0.0.200", sourcePort, port);
    if (last < 0) ::_exit(4);
    (void)::send(last, payload.data(), payload.size(), MSG_NOSIGNAL);
    timeval wait{5, 0};
    ::setsockopt(last, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    char buffer[512];
    (void)::recv(last, buffer, sizeof buffer, 0);
    ::close(last);
    ::_exit(0);
}

std::uint16_t freeSourcePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.2", &address.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

const std::string browserEvent =
    R"({"schemaVersion":1,"source":"vexel.chrome","type":"browserEvent","eventType":"click",)"
    R"("t":1,"page":{"origin":"https://example.com","path":"/"}})";

std::string browserPost() {
    return "POST /browser-events HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: "
           "chrome-extension://abcdefghijklmnopabcdefghijklmnop\r\nContent-Length: " +
           std::to_string(browserEvent.size()) + "\r\n\r\n" + browserEvent;
}

const std::string editorLines =
    R"({"type":"hello","extensionVersion":"9.9.9","protocolVersion":1,"capabilities":[]})"
    "\n"
    R"({"type":"activeEditorChanged","editor":{"editorName":"Code","file":"/src/a.cpp",)"
    R"("language":"cpp","cursorLine":3,"cursorColumn":1,"visibleStartLine":1,)"
    R"("visibleEndLine":40,"isDirty":false,"isUntitled":false}})"
    "\n";

TEST(LoopbackPeer, AnotherUsersConnectionsNeverLandInARootSessionWhateverTheyLeaveBehind) {
    if (::getuid() != 0) GTEST_SKIP() << "making connections as another user needs root";
    testing::ensureApplication();
    auto clock = std::make_shared<ManualBridgeClock>();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vexelo-peers-" + Uuid::random().uuidString());
    std::filesystem::create_directories(folder);

    BrowserBridge::Options browserOptions;
    browserOptions.port = 0;
    browserOptions.clock = clock;
    BrowserBridge browser(std::move(browserOptions));
    ASSERT_TRUE(runUntil([&] { return browser.listenerReady(); }));
    browser.setRecordingStartedAt(clock->now());

    IDEBridge::Options editorOptions;
    editorOptions.port = 0;
    editorOptions.clock = clock;
    editorOptions.settings =
        std::make_shared<IDEAutomationSettings>((folder / "defaults.ini").string());
    IDEBridge editor(std::move(editorOptions));
    editor.start();
    ASSERT_TRUE(editor.port());
    editor.beginRecording(clock->now());

    struct Row {
        const char* name;
        std::uint16_t port;
        std::string payload;
        std::function<std::size_t()> landed;
    };
    const Row rows[] = {
        {"browser bridge", browser.port(), browserPost(),
         [&] { return browser.recordedEvents().size() + (browser.latestEvent() ? 1 : 0); }},
        {"editor bridge", editor.port(), editorLines,
         [&] {
             return editor.recordedEvents().size() + editor.connections().size() +
                    (editor.latestSnapshot() ? 1 : 0);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        BridgeLog log;
        const pid_t child = attackAsNobody(row.port, freeSourcePort(), row.payload);
        ASSERT_GT(child, 0);
        int status = -1;
        // Every accept is answered on this thread, so the loop runs while the child works.
        ASSERT_TRUE(runUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 30000));
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0) << "the stranger could not make its connections";
        settle();
        EXPECT_EQ(row.landed(), 0u);
        EXPECT_EQ(log.count("accepted TCP connection"), 0u);
        EXPECT_EQ(log.count("refused a connection"), std::size_t(strangerConnections + 1));
        // The connection that stays open until answered is named; the others by what was
        // left of them when their turn came.
        EXPECT_GE(log.count("refused a connection of user 65534"), 1u);

        // This user's own connection from a bound address of the same range is heard.
        const int own = connectFrom("127.0.0.201", 0, row.port);
        ASSERT_GE(own, 0);
        ASSERT_EQ(::send(own, row.payload.data(), row.payload.size(), MSG_NOSIGNAL),
                  ssize_t(row.payload.size()));
        EXPECT_TRUE(runUntil([&] { return row.landed() > 0; }));
        ::close(own);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vexelo
