// The engine tests' own servers end however they are found: a server that cannot take its
// SIGTERM must not keep a test program from exiting. They start beside a desktop's session bus
// as on a bare machine.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "PulseAudioServer.h"
#include "ServerProcess.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

// Reaped, not merely signalled: the number no longer names a process of ours.
bool isGone(pid_t pid) {
    return ::kill(pid, 0) == -1 && errno == ESRCH;
}

TEST(TestServerTeardown, StoppedServersAreStillEndedAndReaped) {
    if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
    auto xvfb = test::XvfbServer::start();
    ASSERT_TRUE(xvfb);
    auto pulse = test::PulseAudioServer::start(false);
    ASSERT_TRUE(pulse);
    const pid_t xvfbPid = xvfb->pid();
    const pid_t pulsePid = pulse->pid();
    // Each in a process group of its own: a stopped server in the test's group would have the
    // kernel hang up that whole group once it lost its last parent outside it, the window
    // managers and servers of every test run beside this one.
    EXPECT_EQ(::getpgid(xvfbPid), xvfbPid);
    EXPECT_EQ(::getpgid(pulsePid), pulsePid);
    EXPECT_NE(::getpgid(pulsePid), ::getpgrp());
    // A stopped process keeps SIGTERM pending: the old teardown waited for it forever.
    ASSERT_EQ(::kill(xvfbPid, SIGSTOP), 0);
    ASSERT_EQ(::kill(pulsePid, SIGSTOP), 0);
    xvfb.reset();
    pulse.reset();
    EXPECT_TRUE(isGone(xvfbPid));
    EXPECT_TRUE(isGone(pulsePid));
}

TEST(TestServerTeardown, AProcessThatIgnoresSIGTERMIsKilledAfterTheGracePeriod) {
    // The pipe closes at the exec, once SIGTERM is already ignored.
    int started[2];
    ASSERT_EQ(::pipe2(started, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGTERM, SIG_IGN);
        ::execlp("sleep", "sleep", "60", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(started[1]);
    char ignored;
    while (::read(started[0], &ignored, 1) > 0) {
    }
    ::close(started[0]);
    const auto start = std::chrono::steady_clock::now();
    test::stopServerProcess(pid, std::chrono::milliseconds(200));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(isGone(pid));
    // It outlived its SIGTERM, so only the SIGKILL after the grace period ended it.
    EXPECT_GE(took, std::chrono::milliseconds(200));
    EXPECT_LT(took, std::chrono::seconds(30));
}

// A program of the test's, in a process group of its own, ended with the test; its output goes
// to `log`.
class Program {
public:
    Program(std::vector<std::string> arguments, std::vector<std::string> environment,
            const std::filesystem::path& log) {
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) envp.push_back(entry.data());
        envp.push_back(nullptr);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const pid_t parent = ::getpid();
        m_pid = out >= 0 ? ::fork() : -1;
        if (m_pid == 0) {
            test::endWithParent(parent);
            ::setpgid(0, 0);
            ::dup2(out, 1);
            ::dup2(out, 2);
            ::execvpe(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (out >= 0) ::close(out);
    }
    ~Program() { test::stopServerProcess(m_pid); }
    pid_t pid() const { return m_pid; }

private:
    pid_t m_pid = -1;
};

// The variable set to `value` (unset when none) until the end of the scope.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* was = std::getenv(name)) m_was = was;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable() {
        if (m_was)
            ::setenv(m_name, m_was->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_was;
};

bool isInstalled(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// Whether the sound server at `socket` answers a client.
bool answers(const std::string& socket) {
    return std::system(("pactl --server=unix:" + socket + " info >/dev/null 2>&1").c_str()) == 0;
}

// Whether a client of the bus at `address` holds `name`.
bool isNameOwned(const std::string& address, const std::string& name) {
    const std::string command = "dbus-send --bus='" + address +
                                "' --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
                                "org.freedesktop.DBus.NameHasOwner string:" +
                                name + " 2>/dev/null";
    std::FILE* reply = ::popen(command.c_str(), "r");
    if (!reply) return false;
    std::string text;
    char chunk[256];
    while (std::fgets(chunk, sizeof chunk, reply)) text += chunk;
    ::pclose(reply);
    return text.find("boolean true") != std::string::npos;
}

// The tests' sound servers join no session bus, so that they start beside a desktop's as on a
// bare machine. Two start side by side, as tests run, and both answer.
class TestServerIsolation : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::PulseAudioServer::isInstalled()) GTEST_SKIP() << "PulseAudio is not installed";
        if (!isInstalled("pactl")) GTEST_SKIP() << "needs pactl";
        folder = std::filesystem::temp_directory_path() /
                 ("vexelo-bus-beside-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    static void expectTwoServersSideBySide() {
        auto first = test::PulseAudioServer::start(false);
        auto second = test::PulseAudioServer::start(false);
        ASSERT_TRUE(first) << "a test's server";
        ASSERT_TRUE(second) << "a second test's server beside the first";
        EXPECT_TRUE(answers(first->socket()));
        EXPECT_TRUE(answers(second->socket()));
    }

    std::filesystem::path folder;
};

// A desktop's session bus, on which its own sound server holds the name a server asks for.
TEST_F(TestServerIsolation, SoundServersStartBesideADesktopBusWithItsSoundServer) {
    if (!isInstalled("dbus-daemon") || !isInstalled("dbus-send"))
        GTEST_SKIP() << "needs dbus-daemon and dbus-send";
    namespace fs = std::filesystem;
    const std::string bus = "unix:path=" + (folder / "bus").string();
    Program daemon({"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + bus},
                   {"PATH=/usr/bin:/bin"}, folder / "bus.log");
    const fs::path desktop = folder / "desktop";
    fs::create_directories(desktop / "runtime");
    fs::permissions(desktop / "runtime", fs::perms::owner_all);
    const std::string desktopSocket = (desktop / "native").string();
    std::ofstream(desktop / "server.pa")
        << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << desktopSocket
        << "\nload-module module-null-sink sink_name=desktop\n";
    for (int i = 0; i < 100 && !fs::exists(folder / "bus"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Program sound(
        {"pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-F",
         (desktop / "server.pa").string(), "--log-target=stderr"},
        {"PATH=/usr/bin:/bin", "HOME=" + desktop.string(),
         "XDG_RUNTIME_DIR=" + (desktop / "runtime").string(),
         "PULSE_RUNTIME_PATH=" + (desktop / "runtime").string(), "DBUS_SESSION_BUS_ADDRESS=" + bus},
        folder / "desktop.log");
    for (int i = 0; i < 200 && !isNameOwned(bus, "org.PulseAudio1"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(isNameOwned(bus, "org.PulseAudio1")) << "the desktop's sound server is up";

    const ScopedVariable desktopBus("DBUS_SESSION_BUS_ADDRESS", bus);
    expectTwoServersSideBySide();
    EXPECT_TRUE(answers(desktopSocket)) << "the desktop's server carries on";
}

// No bus named, but one that a bus launcher starts for the tests' X server (dbus-launch, as on
// most X desktops): the first test's server would take the name from the next.
TEST_F(TestServerIsolation, SoundServersStartBesideABusStartedForTheirDisplay) {
    if (!isInstalled("dbus-launch") || !test::XvfbServer::isInstalled())
        GTEST_SKIP() << "needs dbus-launch (dbus-x11) and Xvfb";
    auto display = test::XvfbServer::start();
    ASSERT_TRUE(display);
    const ScopedVariable noBus("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    const ScopedVariable screen("DISPLAY", display->display());
    expectTwoServersSideBySide();
}

}  // namespace
}  // namespace vexelo
