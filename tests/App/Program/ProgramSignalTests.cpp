// The whole program in a process of its own: a termination or interrupt signal ends it the way
// the Quit command does (a clean exit, not death by the signal), even when whatever started it
// handed down a signal mask that blocks them; a package named on the command line opens its
// project window alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "SilentDisplay.h"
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

// A launch's environment: a fresh account in `root` (with its private "runtime" folder) on the
// X server `display`.
std::vector<std::string> programVariables(const std::string& root, const std::string& display) {
    return {"HOME=" + root,
            "XDG_RUNTIME_DIR=" + root + "/runtime",
            "XDG_CONFIG_HOME=" + root + "/config",
            "XDG_DATA_HOME=" + root + "/data",
            "XDG_CACHE_HOME=" + root + "/cache",
            "DISPLAY=" + display,
            "QT_QPA_PLATFORM=xcb",
            "PATH=" + qEnvironmentVariable("PATH").toStdString()};
}

std::vector<char*> environmentOf(std::vector<std::string>& variables) {
    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    return environment;
}

// Whether something listens on the local socket at `path`.
bool socketAnswers(const std::string& path) {
    const int handle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (handle < 0) return false;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    const bool connected =
        ::connect(handle, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(handle);
    return connected;
}

// Launches `VEXELO_PROGRAM` with `arguments` in `environment`, its standard error into `errors`
// when given.
pid_t launchProgram(std::vector<char*> arguments, std::vector<char*>& environment,
                    const std::string& errors = {}) {
    static char program[] = VEXELO_PROGRAM;
    arguments.insert(arguments.begin(), program);
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    if (!errors.empty())
        ::posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program, &actions, nullptr, arguments.data(), environment.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? pid : -1;
}

void endProgram(pid_t pid) {
    if (pid <= 0 || statusWithin(pid, 0)) return;
    ::kill(pid, SIGTERM);
    if (!statusWithin(pid, 30'000)) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// A fresh account in a temporary folder (below `subfolder` of it when given), with its private
// "runtime" folder, on the X server `display`, and its environment for a launch.
struct FreshAccount {
    FreshAccount(const std::string& display, const std::string& subfolder = {}) {
        root = home.path().toStdString();
        if (!subfolder.empty()) {
            root += "/" + subfolder;
            ::mkdir(root.c_str(), 0700);
        }
        ready = home.isValid() && ::mkdir((root + "/runtime").c_str(), 0700) == 0;
        variables = programVariables(root, display);
        environment = environmentOf(variables);
    }
    QTemporaryDir home;
    std::string root;
    bool ready = false;
    std::vector<std::string> variables;
    std::vector<char*> environment;
};

struct SignalCase {
    const char* name;
    int signal;
};

TEST(VexeloSignals, TerminationAndInterruptQuitCleanlyThoughTheLauncherBlockedThem) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    for (const SignalCase& row : {SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT}}) {
        SCOPED_TRACE(row.name);
        FreshAccount account(server->display());
        ASSERT_TRUE(account.ready);
        std::vector<char*>& environment = account.environment;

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

// The project window comes up without a recording window mapped before or beside it.
TEST(VexeloLaunch, APackageOnTheCommandLineOpensItsProjectWindowWithoutTheRecordingWindow) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    // A package without its session opens its window with the error; its name is the title.
    std::string package = account.root + "/Demo.vexelo";
    ASSERT_EQ(::mkdir(package.c_str(), 0700), 0);
    char uiTesting[] = "-uiTesting";
    const pid_t pid = launchProgram({uiTesting, package.data()}, account.environment);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --name '^Demo$' > /dev/null"), 0);
    // A recording window made at the start would be up by now.
    ::usleep(1'000'000);
    EXPECT_NE(server->xdotool("search --onlyvisible --name '^Vexelo$' > /dev/null"), 0)
        << "a recording window was mapped";
    endProgram(pid);
}

// A package made by the package builder in `folder`, named after `name`; empty when none was made.
std::string makePackage(const std::string& folder, const std::string& name) {
    const std::string command =
        std::string("'") + VEXELO_MAKE_PACKAGE + "' '" + folder + "' '" + name + "' 2>/dev/null";
    FILE* made = ::popen(command.c_str(), "r");
    if (!made) return {};
    char line[4096] = {};
    const bool read = std::fgets(line, sizeof line, made) != nullptr;
    if (::pclose(made) != 0 || !read) return {};
    std::string path = line;
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
}

std::string fileURI(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path))
        .toString(QUrl::FullyEncoded)
        .toStdString();
}

// A launcher opens a package by its path (the desktop file's %F) or by its file URI (a
// recently-used entry's %u), on the first launch and handed over by a later one; a URI of a package
// that is gone opens no window and says so. Only the packages that opened are noted, in Vexelo's
// recent list and in the desktop's file, whose entries run Vexelo with a path.
TEST(VexeloLaunch, APackageNamedByPathOrByFileURIOpensAndOnlyWhatOpenedIsNoted) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    const std::string byURI = makePackage(account.root + "/Talks", "Launch Demo");
    const std::string byPath = makePackage(account.root + "/Talks", "Handed Demo");
    ASSERT_FALSE(byURI.empty() || byPath.empty()) << "the package builder made no package";
    ASSERT_NE(fileURI(byURI).find("%20"), std::string::npos);
    char uiTesting[] = "-uiTesting";
    std::string first = fileURI(byURI);
    const pid_t pid = launchProgram({uiTesting, first.data()}, account.environment);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --name '^Launch Demo$' > /dev/null"), 0);

    struct HandOver {
        std::string argument;
        const char* shown;
    };
    for (HandOver row : {HandOver{byPath, "^Handed Demo$"},
                         HandOver{"file://" + account.root + "/Talks/Gone%20Demo.vexelo",
                                  "^Could Not Open Project$"}}) {
        SCOPED_TRACE(row.argument);
        const pid_t later = launchProgram({uiTesting, row.argument.data()}, account.environment);
        const std::optional<int> status = statusWithin(later, 10'000);
        if (!status) endProgram(later);
        ASSERT_TRUE(status) << "the later launch did not hand over";
        EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        EXPECT_EQ(server->xdotool(std::string("search --sync --onlyvisible --name '") + row.shown +
                                  "' > /dev/null"),
                  0);
    }
    ::usleep(500'000);
    EXPECT_NE(server->xdotool("search --onlyvisible --name 'Gone' > /dev/null"), 0)
        << "a window was made for the package that is gone";
    EXPECT_NE(server->xdotool("search --onlyvisible --name '^Vexelo$' > /dev/null"), 0)
        << "the recording window came up beside the open projects";

    // The desktop's file is written on a worker once each package was read.
    const std::string xbel = account.root + "/data/recently-used.xbel";
    const auto xbelText = [&xbel] {
        std::ifstream file(xbel);
        return std::string((std::istreambuf_iterator<char>(file)), {});
    };
    for (int attempt = 0; attempt < 50 && (xbelText().find(fileURI(byURI)) == std::string::npos ||
                                           xbelText().find(fileURI(byPath)) == std::string::npos);
         ++attempt)
        ::usleep(100'000);
    endProgram(pid);
    const std::string noted = xbelText();
    EXPECT_NE(noted.find("href=\"" + fileURI(byURI) + "\""), std::string::npos) << noted;
    EXPECT_NE(noted.find("href=\"" + fileURI(byPath) + "\""), std::string::npos) << noted;
    EXPECT_EQ(noted.find("Gone"), std::string::npos) << noted;
    EXPECT_EQ(noted.find("file:/" + account.root.substr(1) + "/file:"), std::string::npos);
    EXPECT_NE(noted.find("exec=\"'Vexelo %f'\""), std::string::npos) << noted;
    EXPECT_EQ(noted.find("%u"), std::string::npos) << noted;

    QSettings settings(QString::fromStdString(account.root + "/config/Vexelo/Vexelo.conf"),
                       QSettings::IniFormat);
    EXPECT_EQ(settings.value("Vexel.RecentProjectPaths").toStringList(),
              (QStringList{QString::fromStdString(byPath), QString::fromStdString(byURI)}));
}

// A relaunch ("--relaunched") waits for the instance that started it instead of handing over to
// it, and takes the single-instance socket only once that one has quit: a later launch then
// hands over to the new one.
TEST(VexeloRelaunch, TheNewInstanceTakesOverOnlyAfterTheOldOneHasQuit) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    const std::string& root = account.root;
    char uiTesting[] = "-uiTesting";
    char relaunched[] = "--relaunched";
    const auto launch = [&](std::vector<char*> arguments) {
        return launchProgram(std::move(arguments), account.environment);
    };
    const auto end = endProgram;
    const std::string socket = root + "/runtime/vexelo-instance";
    struct stat before {};

    const pid_t old = launch({uiTesting});
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
    ASSERT_EQ(::stat(socket.c_str(), &before), 0);
    const pid_t next = launch({uiTesting, relaunched});
    EXPECT_FALSE(statusWithin(next, 1500)) << "the relaunch did not hand over and end";
    struct stat during {};
    ASSERT_EQ(::stat(socket.c_str(), &during), 0);
    EXPECT_EQ(during.st_ino, before.st_ino) << "the old instance keeps its socket while it runs";

    end(old);
    // The new one comes up and listens; a third launch hands over to it and ends at once.
    // The old one is gone: whoever answers on the socket now is the relaunched one.
    bool answers = false;
    for (int attempt = 0; attempt < 80 && !answers; ++attempt) {
        answers = socketAnswers(socket);
        if (!answers) ::usleep(250'000);
    }
    ASSERT_TRUE(answers) << "the relaunched instance never listened";
    // What the later launch says is kept: it tells where a launch that did not end was held.
    const std::string laterErrors = root + "/later-errors.txt";
    const pid_t later = launchProgram({uiTesting}, account.environment, laterErrors);
    const std::optional<int> third = statusWithin(later, 10'000);
    if (!third) end(later);
    if (!third) end(next);
    ASSERT_TRUE(third) << "a later launch did not hand over to the relaunched instance; it said:\n"
                       << [&laterErrors] {
                              std::ifstream file(laterErrors);
                              return std::string((std::istreambuf_iterator<char>(file)), {});
                          }();
    EXPECT_TRUE(WIFEXITED(*third) && WEXITSTATUS(*third) == 0);
    EXPECT_FALSE(statusWithin(next, 0)) << "the relaunched instance runs on";
    end(next);
}

// A runtime folder too long for a socket's name (the limit is 107 bytes) still gives one Vexelo:
// a second launch hands over to the first and ends.
TEST(VexeloSingleInstance, ALaunchUnderALongRuntimeFolderHandsOverToTheRunningOne) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display(), std::string(100, 'h'));
    ASSERT_TRUE(account.ready);
    ASSERT_GT((account.root + "/runtime/vexelo-instance").size(), 107u);
    std::vector<char*>& environment = account.environment;
    char uiTesting[] = "-uiTesting";

    const pid_t first = launchProgram({uiTesting}, environment);
    ASSERT_GT(first, 0);
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
    const pid_t second = launchProgram({uiTesting}, environment);
    const std::optional<int> handedOver = statusWithin(second, 10'000);
    if (!handedOver) endProgram(second);
    EXPECT_TRUE(handedOver) << "the second launch ran a Vexelo of its own";
    EXPECT_TRUE(handedOver && WIFEXITED(*handedOver) && WEXITSTATUS(*handedOver) == 0);
    EXPECT_FALSE(statusWithin(first, 0)) << "the first one runs on";
    endProgram(first);
}

// A second Vexelo meets its bridges' fixed ports taken: each bridge says so once, and the program
// runs on without it and quits cleanly.
TEST(VexeloBridges, WithTheirPortsTakenEachBridgeSaysSoOnceAndTheProgramRunsOn) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    std::vector<int> taken;
    for (const std::uint16_t port : {std::uint16_t(49152), std::uint16_t(49153)}) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Bound as the bridges bind: a port still waiting out a bridge's closed connection
        // (TIME_WAIT) refuses a plain bind yet takes theirs, and would not be taken at all.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Held by another program already: taken all the same.
        if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            ::listen(fd, 1);
        taken.push_back(fd);
    }
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    std::vector<char*>& environment = account.environment;
    const std::string errors = account.root + "/errors.txt";

    const pid_t pid = launchProgram({}, environment, errors);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
    const auto count = [&errors](const std::string& text) {
        std::ifstream file(errors);
        const std::string all((std::istreambuf_iterator<char>(file)), {});
        int found = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++found;
        return found;
    };
    for (int attempt = 0; attempt < 40 && (count("Browser bridge failed to start") == 0 ||
                                           count("Failed to bind IDE bridge socket") == 0);
         ++attempt)
        ::usleep(250'000);
    // The onboarding, shown on a fresh account, asks the browser bridge again.
    ::usleep(1'000'000);
    EXPECT_EQ(count("Browser bridge failed to start"), 1);
    EXPECT_EQ(count("Failed to bind IDE bridge socket"), 1);
    EXPECT_FALSE(statusWithin(pid, 0)) << "the program ended";
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::optional<int> status = statusWithin(pid, 30'000);
    if (!status) endProgram(pid);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    for (int fd : taken) ::close(fd);
}

// A display that nobody serves, or none at all: the launch ends with status 1 and one line saying
// why, not with an abort and a core inside the toolkit.
TEST(VexeloDisplay, ADisplayThatDoesNotAnswerEndsTheLaunchWithOneLine) {
    for (const char* socket : {"/tmp/.X11-unix/X987", "/tmp/.X11-unix/X986"})
        if (::access(socket, F_OK) == 0) GTEST_SKIP() << socket << " is served here";
    struct Row {
        const char* display;
        const char* line;
        // Named on the command line instead, as the toolkit also takes it.
        const char* argument = nullptr;
    };
    for (const Row& row :
         {Row{":987", "Vexelo cannot start: the X display \":987\" does not answer.\n"},
          Row{"", "Vexelo cannot start: no X display is named: DISPLAY is empty or not set.\n"},
          Row{"", "Vexelo cannot start: the X display \":986\" does not answer.\n", ":986"}}) {
        SCOPED_TRACE(row.argument ? row.argument : row.display);
        FreshAccount account(row.display);
        ASSERT_TRUE(account.ready);
        const std::string errors = account.root + "/errors.txt";
        char option[] = "-display";
        std::string named = row.argument ? row.argument : "";
        std::vector<char*> arguments;
        if (row.argument) arguments = {option, named.data()};
        const pid_t pid = launchProgram(arguments, account.environment, errors);
        ASSERT_GT(pid, 0);
        const std::optional<int> status = statusWithin(pid, 30'000);
        if (!status) endProgram(pid);
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 1);
        std::ifstream file(errors);
        const std::string all((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(all, row.line);
    }
}

// A display whose socket accepts and then never finishes the setup (silent, or half a reply)
// gets the same one line and status as one that nobody serves, once the check's deadline passes.
TEST(VexeloDisplay, ADisplayThatAcceptsAndNeverAnswersEndsTheLaunchWithTheSameLine) {
    for (const test::SilentDisplay::Answer answer :
         {test::SilentDisplay::Answer::nothing, test::SilentDisplay::Answer::halfASetupReply}) {
        const auto display = test::SilentDisplay::start(answer);
        ASSERT_TRUE(display) << "no display number is free";
        SCOPED_TRACE(display->display());
        FreshAccount account(display->display());
        ASSERT_TRUE(account.ready);
        const std::string errors = account.root + "/errors.txt";
        const pid_t pid = launchProgram({}, account.environment, errors);
        ASSERT_GT(pid, 0);
        const std::optional<int> status = statusWithin(pid, 30'000);
        if (!status) endProgram(pid);
        ASSERT_TRUE(status) << "still running";
        EXPECT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
        EXPECT_EQ(WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, 1);
        std::ifstream file(errors);
        const std::string all((std::istreambuf_iterator<char>(file)), {});
        EXPECT_EQ(all, "Vexelo cannot start: the X display \"" + display->display() +
                           "\" does not answer.\n");
    }
}

// On a server with no other client, the launch's look at the display must not be its last
// client: its leaving would end this server (a desktop's bare server resets instead), and the
// toolkit would find no display, or wait out the reset.
TEST(VexeloDisplay, TheLookAtTheDisplayLeavesAServerWithNoOtherClientServing) {
    auto server = test::XvfbServer::startEndingWithItsLastClient();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    const std::string errors = account.root + "/errors.txt";
    const pid_t pid = launchProgram({}, account.environment, errors);
    ASSERT_GT(pid, 0);
    // No client of this test's may reach the server first: the instance's socket, made once the
    // toolkit has its display, says when the look is over.
    const std::string socket = account.root + "/runtime/vexelo-instance";
    bool listening = false;
    for (int attempt = 0; attempt < 300 && !listening && !statusWithin(pid, 0); ++attempt) {
        listening = socketAnswers(socket);
        if (!listening) ::usleep(100'000);
    }
    EXPECT_TRUE(listening) << "the program never started";
    EXPECT_EQ(::kill(server->pid(), 0), 0) << "the X server ended";
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
    EXPECT_FALSE(statusWithin(pid, 0)) << "the program ended";
    endProgram(pid);
    std::ifstream file(errors);
    const std::string all((std::istreambuf_iterator<char>(file)), {});
    EXPECT_EQ(all.find("could not connect to display"), std::string::npos) << all;
}

// OpenCV, Tesseract, pocketsphinx and Qt Multimedia are in modules opened when a feature first
// needs one: the welcome, and the start chooser behind it, show with none of them loaded.
TEST(VexeloStart, TheFirstWindowShowsWithNoModuleLoaded) {
    auto server = test::XvfbServer::start();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    FreshAccount account(server->display());
    ASSERT_TRUE(account.ready);
    const pid_t pid = launchProgram({}, account.environment);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(server->xdotool("search --sync --onlyvisible --class Vexelo > /dev/null"), 0);
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    const std::string mapped{std::istreambuf_iterator<char>(maps), {}};
    endProgram(pid);
    ASSERT_NE(mapped.find("libQt6Widgets"), std::string::npos) << "the maps were read";
    for (const char* library : {"libvexelo-vision", "libvexelo-sound-output", "libopencv_",
                                "libtesseract", "libpocketsphinx", "libQt6Multimedia"})
        EXPECT_EQ(mapped.find(library), std::string::npos) << library << " loaded at the start";
}

}  // namespace
}  // namespace vexelo
