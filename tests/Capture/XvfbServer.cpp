#include "XvfbServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "ServerProcess.h"

namespace vexelo::test {

namespace {

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        const auto candidate = std::filesystem::path(dir) / name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

}  // namespace

bool XvfbServer::isInstalled() {
    return !findProgram("Xvfb").empty();
}

std::unique_ptr<XvfbServer> XvfbServer::start(int screenWidth, int screenHeight) {
    return start(screenWidth, screenHeight, "-noreset");
}

std::unique_ptr<XvfbServer> XvfbServer::startEndingWithItsLastClient() {
    return start(width, height, "-terminate");
}

std::unique_ptr<XvfbServer> XvfbServer::start(int screenWidth, int screenHeight,
                                              const char* lastClientOption) {
    const std::string program = findProgram("Xvfb");
    if (program.empty()) return nullptr;
    int fds[2];
    if (pipe(fds) != 0) return nullptr;
    // Made before the fork: the child of this threaded process only makes system calls.
    const std::string fd = std::to_string(fds[1]);
    const std::string screen =
        std::to_string(screenWidth) + "x" + std::to_string(screenHeight) + "x24";
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = getpid();
    const pid_t pid = devNull >= 0 ? fork() : -1;
    if (pid == 0) {
        endWithParent(parent);
        // A group of its own, as the sound server's (PulseAudioServer.h): tests stop it.
        setpgid(0, 0);
        close(fds[0]);
        // Xvfb's own chatter would only clutter the test output, and a server holding that
        // output would keep CTest waiting.
        dup2(devNull, 1);
        dup2(devNull, 2);
        execl(program.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(),
              "-nolisten", "tcp", lastClientOption, static_cast<char*>(nullptr));
        _exit(127);
    }
    if (devNull >= 0) close(devNull);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return nullptr;
    }
    // Xvfb writes the display number once it accepts connections.
    std::string number;
    for (;;) {
        pollfd readable{fds[0], POLLIN, 0};
        if (poll(&readable, 1, 10000) <= 0) break;
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stopServerProcess(pid);
        return nullptr;
    }
    return std::unique_ptr<XvfbServer>(new XvfbServer(pid, ":" + number));
}

XvfbServer::~XvfbServer() {
    stopServerProcess(m_pid);
}

int XvfbServer::xdotool(const std::string& arguments) const {
    return std::system(("DISPLAY=" + m_display + " xdotool " + arguments).c_str());
}

XvfbServer* sharedXvfbServer() {
    static const std::unique_ptr<XvfbServer> server = XvfbServer::start();
    return server.get();
}

void ensureQtCoreApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "CaptureTests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

bool pumpEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    if (done()) return true;
    QEventLoop loop;
    // The condition is looked at after every few milliseconds of event handling.
    QTimer check;
    check.setInterval(5);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer::singleShot(timeout, &loop, &QEventLoop::quit);
    check.start();
    loop.exec();
    return done();
}

}  // namespace vexelo::test
