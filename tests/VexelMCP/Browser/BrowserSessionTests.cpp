/*
 * Drives a real browser from launch to close through the backend's tool calls, against a small web
 * server inside the test. The server runs on a thread of its own and gives the same page to every
 * request. The test writes an installation record for a real node, launches the browser on a
 * virtual display and takes a snapshot of the page; the refs found there are what the click, type
 * and select calls work on. It ends by closing the browser and checking that its process and
 * profile folder are gone. Without an installed browser the test is skipped.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "Vexelo/Protocol/Endpoint/VexelAgentEndpoint.h"
#include "Vexelo/VexelMCP/Browser/OwnedChrome.h"
#include "Vexelo/VexelMCP/Browser/PuppeteerBrowserBackend.h"
#include "Vexelo/VexelMCP/Messages/MCPMessages.h"
#include "XvfbServer.h"

namespace vexelo {
namespace browser_session_tests {

namespace fs = std::filesystem;

// A loopback web server with one page: a button that retitles the page, a text field, a
// paragraph to select and enough height to scroll. It answers the first request late, as a slow
// site does, so that the browser's window is up well before its page has an address.
class PageServer {
public:
    // Binds to port 0, which the zeroed address leaves in place, so the kernel picks a free port
    // and parallel runs do not collide. getsockname then tells which one it was. The thread starts
    // last, when the socket is already listening.
    PageServer() {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 16);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The shutdown wakes the accept that the thread is blocked in, which then fails and ends the
    // loop. The socket is closed after the join, so the thread cannot use a descriptor number that
    // has been given away.
    ~PageServer() {
        ::shutdown(m_listener, SHUT_RDWR);
        m_thread.join();
        ::close(m_listener);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
    std::uint16_t port = 0;

private:
    // Serves one connection at a time. A failed accept is the signal to stop.
    void serve() {
        const std::string page =
            "<!doctype html><html><head><title>Start</title></head><body style='height:4000px'>"
            "<h1>Demo page</h1><button onclick=\"document.title='Clicked'\">Press me</button>"
            "<input id='field' placeholder='Your name'>"
            "<p id='para'>The quick brown fox jumps over the lazy fox.</p></body></html>";
        for (;;) {
            const int connection = ::accept(m_listener, nullptr, nullptr);
            if (connection < 0) return;
            // The request is read but not looked at, so any path gets the page.
            char buffer[4096];
            [[maybe_unused]] const auto got = ::read(connection, buffer, sizeof buffer);
            // Delays just the first reply. The flag needs no lock, because it is used on the
            // server thread alone.
            if (!m_answered) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            m_answered = true;
            // The length is taken from the page itself, so editing the page needs no change here.
            const std::string reply =
                "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                std::to_string(page.size()) + "\r\nConnection: close\r\n\r\n" + page;
            ::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
            ::close(connection);
        }
    }
    int m_listener = -1;
    bool m_answered = false;
    std::thread m_thread;
};

// Finds the first node with exactly this role whose name contains the given text, or nullptr. The
// result points into the snapshot, which must therefore outlive it.
const JSONValue* nodeNamed(const JSONValue& snapshot, const std::string& role,
                           const std::string& name) {
    for (const JSONValue& node : *snapshot.member("nodes")->asArray())
        if (*node.member("role") == JSONValue(role) &&
            node.member("name")->asString()->find(name) != std::string::npos)
            return &node;
    return nullptr;
}

TEST(BrowserSession, AnAgentDrivesAPrivateBrowserThroughTheSidecar) {
    const auto chrome = findChromeExecutable();
    if (!chrome) GTEST_SKIP() << "no Chromium or Chrome installed";
    // The browser needs a display to open its window on, so DISPLAY is set before the backend can
    // start anything.
    auto* xvfb = test::sharedXvfbServer();
    ASSERT_NE(xvfb, nullptr);
    ::setenv("DISPLAY", xvfb->display().c_str(), 1);

    const fs::path home =
        fs::temp_directory_path() / ("vexelo-browser-session-" + std::to_string(::getpid()));
    fs::create_directories(VexelAgentEndpoint::agentAPIDirectory(home));
    // Describes the node that the build names, with the digest of its actual bytes, so the
    // resolver accepts it as an installed runtime.
    std::ofstream(VexelAgentEndpoint::agentAPIDirectory(home) / "browser-automation.json")
        << R"({"version":"system","protocolVersion":1,"architecture":")" << VEXELO_MACHINE
        << R"(","nodePath":")" << VEXELO_NODE << R"(","enabled":true,"nodeSHA256":")"
        << fileSHA256Hex(VEXELO_NODE) << R"("})";
    // Declared before the backend and so destroyed after it: the page stays available for as long
    // as the backend exists.
    PageServer server;
    PuppeteerBrowserBackend backend({home, VEXELO_RESOURCES, {}});

    // Before a launch the status must report an installed runtime that is not running and give no
    // reason against it; page tools such as the snapshot must fail.
    const JSONValue idle = backend.callTool("vexelo_browser_status", JSONValue::emptyObject());
    EXPECT_EQ(*idle.member("running"), JSONValue(false));
    EXPECT_EQ(*idle.member("installed"), JSONValue(true));
    EXPECT_FALSE(idle.member("reason")) << idle.compactText();
    EXPECT_THROW(backend.callTool("vexelo_browser_snapshot", JSONValue::emptyObject()),
                 MCPRuntimeError);

    const JSONValue launched = backend.callTool(
        "vexelo_browser_launch", JSONValue(JSONValue::Object{{"url", JSONValue(server.url())}}));
    ASSERT_EQ(*launched.member("launched"), JSONValue(true)) << launched.compactText();
    EXPECT_EQ(*launched.member("backend"), JSONValue("puppeteer-core"));
    // The launch answers once the window has begun opening its page, so a wait for the page's
    // load that follows cannot be met by the empty document before it.
    EXPECT_EQ(*launched.member("url"), JSONValue(server.url())) << launched.compactText();
    // The profile folder carries the session id as its name. The path is kept to check after the
    // close that the folder has gone.
    const fs::path profile = chromeSessionsRoot(home) / *launched.member("sessionId")->asString();
    EXPECT_TRUE(fs::exists(profile / "vexel-owner.json"));
    EXPECT_THROW(backend.callTool("vexelo_browser_launch", JSONValue::emptyObject()),
                 MCPRuntimeError);

    // The first reply is late, so the snapshot has to wait for the load or it could miss the
    // page's elements.
    backend.callTool("vexelo_browser_wait",
                     JSONValue(JSONValue::Object{{"until", JSONValue("load")}}));
    const JSONValue snapshot =
        backend.callTool("vexelo_browser_snapshot", JSONValue::emptyObject());
    // The button and the paragraph are found by their text, the field by its placeholder. All
    // three pointers refer to the snapshot above.
    const JSONValue* button = nodeNamed(snapshot, "button", "Press me");
    const JSONValue* field = nodeNamed(snapshot, "input", "Your name");
    const JSONValue* paragraph = nodeNamed(snapshot, "p", "quick brown");
    ASSERT_TRUE(button && field && paragraph) << snapshot.compactText();

    // The page's own handler changes the title, so the new title proves that the click reached the
    // button.
    const JSONValue clicked = backend.callTool(
        "vexelo_browser_click", JSONValue(JSONValue::Object{{"ref", *button->member("ref")}}));
    EXPECT_EQ(*clicked.member("outcome"), JSONValue("clicked"));
    EXPECT_EQ(*clicked.member("title"), JSONValue("Clicked"));
    const JSONValue typed = backend.callTool(
        "vexelo_browser_type",
        JSONValue(JSONValue::Object{{"ref", *field->member("ref")}, {"text", JSONValue("Ada")}}));
    EXPECT_EQ(*typed.member("characters"), JSONValue(3));
    // The word fox stands twice in the paragraph, so the call says which occurrence it wants.
    const JSONValue selected =
        backend.callTool("vexelo_browser_select_text",
                         JSONValue(JSONValue::Object{{"ref", *paragraph->member("ref")},
                                                     {"text", JSONValue("fox")},
                                                     {"occurrence", JSONValue(1)}}));
    EXPECT_EQ(*selected.member("outcome"), JSONValue("selected"));
    // The body is 4000 pixels high, which leaves room to move by 600.
    const JSONValue scrolled = backend.callTool(
        "vexelo_browser_scroll", JSONValue(JSONValue::Object{{"deltaY", JSONValue(600)},
                                                             {"durationSeconds", JSONValue(0.3)}}));
    EXPECT_EQ(*scrolled.member("moved"), JSONValue(true)) << scrolled.compactText();
    // The address policy must hold for navigation inside a running session too.
    EXPECT_THROW(
        backend.callTool("vexelo_browser_navigate",
                         JSONValue(JSONValue::Object{{"url", JSONValue("file:///etc/passwd")}})),
        MCPRuntimeError);

    // The process id is taken while the browser still runs, to be checked after the close.
    const JSONValue running = backend.callTool("vexelo_browser_status", JSONValue::emptyObject());
    EXPECT_EQ(*running.member("running"), JSONValue(true));
    const auto pid = static_cast<pid_t>(*running.member("pid")->asNumber());
    const JSONValue closed = backend.callTool("vexelo_browser_close", JSONValue::emptyObject());
    EXPECT_EQ(*closed.member("wasRunning"), JSONValue(true));
    // Checked without waiting: the close may not return before the process has ended and its
    // profile has been removed.
    EXPECT_FALSE(isProcessAlive(pid));
    EXPECT_FALSE(fs::exists(profile));
    fs::remove_all(home);
}

}  // namespace browser_session_tests
}  // namespace vexelo
