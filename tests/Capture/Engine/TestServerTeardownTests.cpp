// The engine tests' own servers end however they are found: a server that cannot take its
// SIGTERM must not keep a test program from exiting.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace
}  // namespace vexelo
