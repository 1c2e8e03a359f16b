/*
 * Checks invokingCaptureContextOnDisplay against a real X display: the test starts an Xvfb server,
 * then openbox as its window manager, then xterm as the program in front, each in a process of its
 * own. The window id it expects is read separately, from the _NET_ACTIVE_WINDOW property on the
 * root window. Because the other processes act in their own time, their state is polled for, and
 * the order of starting them matters. The wrappers end their programs when they go out of scope,
 * the display server last.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "Vexelo/Agent/Bridge/VexelAgentInvokingWindow.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "XvfbServer.h"

extern char** environ;

namespace vexelo {
namespace invoking_window_tests {

// A program on the test's display, ended and awaited by its pid.
class DisplayProgram {
public:
    // The child gets the test's own environment with DISPLAY replaced: the new entry goes in first
    // and an inherited one is left out, so the child never sees two.
    DisplayProgram(const std::string& display, std::vector<std::string> arguments) {
        std::vector<std::string> environment{"DISPLAY=" + display};
        for (char** entry = environ; *entry; ++entry)
            if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.emplace_back(*entry);
        std::vector<char*> argv, envp;
        // argv and envp hold bare pointers into the strings of the two vectors, so neither vector
        // may change before the spawn. Both arrays end in a null pointer, as posix_spawnp
        // requires.
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        if (::posix_spawnp(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
    }
    // A program that never started has pid -1 and must not be signalled, since kill with -1
    // reaches every process the user may signal. The wait reaps the child and blocks until it has
    // ended.
    ~DisplayProgram() {
        if (m_pid <= 0) return;
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// Polls until `done` or 10 s: the window manager and the clients are other processes.
template <class Condition>
bool within10Seconds(Condition done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tried before the clock is read, so one that already holds returns true at
    // once.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::optional<std::uint32_t> activeWindow(const std::string& display) {
    const auto x = X11Connection::open(display);
    if (!x) return std::nullopt;
    const auto value =
        takeProperty(x->connection(),
                     requestProperty(x->connection(), x->root(), x->atom("_NET_ACTIVE_WINDOW")));
    // A property that is absent, empty or 0 counts as no active window.
    if (!value || value->values32().empty() || value->values32()[0] == 0) return std::nullopt;
    return value->values32()[0];
}

TEST(VexelAgentInvokingWindow, NamesTheApplicationInFrontAndItsWindow) {
    if (!test::XvfbServer::isInstalled() || ::access("/usr/bin/openbox", X_OK) != 0 ||
        ::access("/usr/bin/xterm", X_OK) != 0)
        GTEST_SKIP() << "needs Xvfb, openbox and xterm";
    const auto server = test::XvfbServer::start();
    ASSERT_TRUE(server);
    const std::string& display = server->display();
    // Without a window manager there is no active window to tell of.
    EXPECT_EQ(invokingCaptureContextOnDisplay(display, ::getpid()), std::nullopt);
    EXPECT_EQ(invokingCaptureContextOnDisplay(":4711", ::getpid()), std::nullopt);

    DisplayProgram windowManager(display, {"openbox"});
    ASSERT_GT(windowManager.pid(), 0);
    // Windows opened before the window manager is ready are never made active.
    ASSERT_TRUE(within10Seconds([&] {
        // Each poll opens a new connection, and a failed one or a missing property just means not
        // ready yet.
        const auto x = X11Connection::open(display);
        if (!x) return false;
        const xcb_atom_t wanted = x->atom("_NET_ACTIVE_WINDOW");
        const auto supported =
            takeProperty(x->connection(),
                         requestProperty(x->connection(), x->root(), x->atom("_NET_SUPPORTED")));
        if (!supported) return false;
        for (const std::uint32_t atom : supported->values32())
            if (atom == wanted) return true;
        return false;
    }));
    {
        DisplayProgram terminal(display, {"xterm", "-geometry", "80x24+40+40"});
        const bool named = within10Seconds([&] {
            const auto context = invokingCaptureContextOnDisplay(display, ::getpid());
            return context && context->windowID;
        });
        // Read once more so that a failure of the wait can print what was last seen.
        const auto seen = invokingCaptureContextOnDisplay(display, ::getpid());
        ASSERT_TRUE(named) << (seen ? seen->toJSONValue().json().dump() : "none");
        const auto active = activeWindow(display);
        ASSERT_TRUE(active);
        EXPECT_EQ(invokingCaptureContextOnDisplay(display, ::getpid()),
                  (VexelInvokingCaptureContext{std::to_string(*active), "XTerm", "xterm"}));
        EXPECT_EQ(
            invokingCaptureContextOnDisplay(display, ::getpid())->toJSONValue(),
            VexelJSONValue::object({{"windowID", VexelJSONValue::string(std::to_string(*active))},
                                    {"appBundleID", VexelJSONValue::string("XTerm")},
                                    {"appName", VexelJSONValue::string("xterm")}}));
        // The recording program itself in front: nothing to prefer.
        EXPECT_EQ(invokingCaptureContextOnDisplay(display, terminal.pid()), std::nullopt);
    }
    // A window too small to record names its application only.
    DisplayProgram tiny(display, {"xterm", "-geometry", "4x2+40+40"});
    // The window id is left out of the condition because this window is expected to have none.
    ASSERT_TRUE(within10Seconds([&] {
        const auto active = activeWindow(display);
        const auto context = invokingCaptureContextOnDisplay(display, ::getpid());
        return active && context && context->appName == "xterm";
    }));
    EXPECT_EQ(invokingCaptureContextOnDisplay(display, ::getpid()),
              (VexelInvokingCaptureContext{std::nullopt, "XTerm", "xterm"}));
}

}  // namespace invoking_window_tests
}  // namespace vexelo
