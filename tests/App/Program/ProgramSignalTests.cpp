// The whole program in a process of its own: a termination or interrupt signal ends it the way
// the Quit command does (a clean exit, not death by the signal), even when whatever started it
// handed down a signal mask that blocks them.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "XvfbServer.h"

namespace vexelo {
namespace {

// The child's wait status once it has ended, or none when it is still running after `ms`.
std::optional<int> statusWithin(pid_t pid, int ms) {
    const int handle = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (handle < 0) return std::nullopt;
    pollfd ended{handle, POLLIN, 0};
    const int ready = ::poll(&ended, 1, ms);
    ::close(handle);
    int status = 0;
    if (ready <= 0 || ::waitpid(pid, &status, 0) != pid) return std::nullopt;
    return status;
}

struct SignalCase {
    const char* name;
    int signal;
};

TEST(VexeloSignals, TerminationAndInterruptQuitCleanlyThoughTheLauncherBlockedThem) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    for (const SignalCase& row : {SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(row.name);
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        const std::string root = home.path().toStdString();
        ASSERT_EQ(::mkdir((root + "/runtime").c_str(), 0700), 0);
        std::vector<std::string> variables{"HOME=" + root,
                                           "XDG_RUNTIME_DIR=" + root + "/runtime",
                                           "XDG_CONFIG_HOME=" + root + "/config",
                                           "XDG_DATA_HOME=" + root + "/data",
                                           "XDG_CACHE_HOME=" + root + "/cache",
                                           "DISPLAY=" + server->display(),
                                           "QT_QPA_PLATFORM=xcb",
                                           "PATH=" + qEnvironmentVariable("PATH").toStdString()};
        std::vector<char*> environment;
        for (std::string& variable : variables) environment.push_back(variable.data());
        environment.push_back(nullptr);

        posix_spawnattr_t attributes;
        ASSERT_EQ(::posix_spawnattr_init(&attributes), 0);
        sigset_t blocked;
        ::sigemptyset(&blocked);
        ::sigaddset(&blocked, SIGTERM);
        ::sigaddset(&blocked, SIGINT);
        ::posix_spawnattr_setsigmask(&attributes, &blocked);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        char program[] = VEXELO_PROGRAM;
        char* argv[] = {program, nullptr};
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program, nullptr, &attributes, argv, environment.data()), 0);
        ::posix_spawnattr_destroy(&attributes);

        // Up once its first window shows.
        EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
        ASSERT_EQ(::kill(pid, row.signal), 0);
        const std::optional<int> status = statusWithin(pid, 30'000);
        if (!status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(status) << "still running after the signal";
        EXPECT_TRUE(WIFEXITED(*status));
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 0);
    }
}

}  // namespace
}  // namespace vexelo
