/*
 * Checks that opening a connection with a deadline gives up on servers that never complete the
 * setup, and still connects to one that does. The failing cases run against a SilentDisplay
 * through openWithin(), which keeps a hanging open away from the test's own thread; the succeeding
 * case calls open directly on the shared Xvfb.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "SilentDisplay.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "tests/Capture/XvfbServer.h"

namespace vexelo::x11_connection_tests {

using namespace std::chrono_literals;

// Whether the open under `deadline` came back, and with a connection. The open runs on a thread
// of its own so that one that never returns fails the case instead of hanging the program.
struct Outcome {
    bool returned = false;
    bool connected = false;
};
Outcome openWithin(const std::string& display, std::chrono::milliseconds deadline) {
    // Shared with the detached thread, which may set the value long after this function has given
    // up and returned.
    auto done = std::make_shared<std::promise<bool>>();
    std::future<bool> connected = done->get_future();
    std::thread([done, display, deadline] {
        done->set_value(X11Connection::open(display, deadline) != nullptr);
    }).detach();
    // The margin tells a slow machine from an open that ignores its deadline: with 300 ms the wait
    // ends after 20.3 s, and both fields stay false.
    if (connected.wait_for(deadline + 20s) != std::future_status::ready) return {};
    return {true, connected.get()};
}

TEST(X11ConnectionDeadline, AServerThatNeverFinishesTheSetupIsNoConnectionOnceTheDeadlinePasses) {
    struct Row {
        const char* name;
        test::SilentDisplay::Answer answer;
    };
    for (const Row& row : {Row{"silent", test::SilentDisplay::Answer::nothing},
                           Row{"half a reply", test::SilentDisplay::Answer::halfASetupReply},
                           Row{"noise", test::SilentDisplay::Answer::noiseThenHangUp}}) {
        SCOPED_TRACE(row.name);
        // A new display for each row, destroyed at the end of the pass, which also closes the
        // connections it held.
        const auto display = test::SilentDisplay::start(row.answer);
        ASSERT_TRUE(display) << "no display number is free";
        const Outcome outcome = openWithin(display->display(), 300ms);
        EXPECT_TRUE(outcome.returned) << "the open waited past its deadline";
        EXPECT_FALSE(outcome.connected);
    }
}

TEST(X11ConnectionDeadline, AServerThatAnswersConnectsAsWithoutADeadline) {
    test::XvfbServer* server = test::sharedXvfbServer();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    const auto connection = X11Connection::open(server->display(), 5s);
    ASSERT_TRUE(connection);
    EXPECT_FALSE(connection->hasError());
    EXPECT_EQ(connection->screen().width_in_pixels, test::XvfbServer::width);
    EXPECT_FALSE(X11Connection::open(":", 5s)) << "a name that names no display";
}

}  // namespace vexelo::x11_connection_tests
