// Cold start and idle of Vexelo, under a private Xvfb without a window manager, timed from
// outside the program by the X server's own word.
//
// Cold start: from the spawn of a fresh process to the first MapNotify of any window on the
// server (this program listens to the root window's substructure before it spawns), for Vexelo
// on an account that has finished onboarding (the start chooser) and on a fresh one (the
// onboarding step), against a bare Qt Widgets program that shows a main window with a menu and a
// label. Each process is ended once its window maps. Alternated rounds after one untimed run of
// each (so all find their libraries in the page cache); medians.
//
// Idle: the program's CPU (user + system, from /proc) over ten seconds, once it has mapped its
// window and settled for four: the start chooser with its glow breathing, the bare window, and,
// given a package, Vexelo's project window on it, paused.
//
//     FirstMapBench [rounds (default 11)] [package for the project window's idle]
//
// VEXELO_FIRST_MAP_PROGRAM names another build of the program to measure (an earlier one, to
// compare).

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BenchUtil.h"
#include "XvfbServer.h"

extern char** environ;

namespace {

int runMenuWindow(int argc, char** argv) {
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(560, 700);
    QMenu* file = window.menuBar()->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Quit"), &application, &QApplication::quit);
    window.setCentralWidget(new QLabel(QStringLiteral("A label"), &window));
    window.show();
    return application.exec();
}

// A home folder of its own, so each run starts as a first launch would (or as one after
// onboarding), and no instance finds another's.
struct Account {
    QTemporaryDir home;
    explicit Account(bool completedOnboarding) {
        const std::filesystem::path root = home.path().toStdString();
        std::filesystem::create_directories(root / "run");
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        if (completedOnboarding) {
            std::filesystem::create_directories(root / ".config" / "Vexelo");
            std::FILE* file = std::fopen((root / ".config/Vexelo/Vexelo.conf").c_str(), "w");
            if (file) {
                std::fputs("[General]\nVexel.hasCompletedOnboarding=true\n", file);
                std::fclose(file);
            }
        }
    }
    std::vector<std::string> environment(const std::string& display) const {
        const std::string root = home.path().toStdString();
        std::vector<std::string> env;
        for (char** v = environ; *v; ++v) {
            const std::string entry = *v;
            if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("HOME=", 0) == 0 ||
                entry.rfind("XDG_", 0) == 0 || entry.rfind("QT_QPA", 0) == 0 ||
                entry.rfind("WAYLAND_", 0) == 0)
                continue;
            env.push_back(entry);
        }
        env.push_back("DISPLAY=" + display);
        env.push_back("HOME=" + root);
        env.push_back("XDG_CONFIG_HOME=" + root + "/.config");
        env.push_back("XDG_DATA_HOME=" + root + "/.local/share");
        env.push_back("XDG_CACHE_HOME=" + root + "/.cache");
        env.push_back("XDG_RUNTIME_DIR=" + root + "/run");
        env.push_back("QT_QPA_PLATFORM=xcb");
        return env;
    }
};

pid_t spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
    std::vector<char*> argv, envp;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Listens on the root window of `display` for its children's map notifications.
class MapWatch {
public:
    explicit MapWatch(const std::string& display) {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
        m_ok = true;
    }
    ~MapWatch() {
        if (m_connection) xcb_disconnect(m_connection);
    }
    bool ok() const { return m_ok; }

    // Drops what came before; then waits for the next map, at most `timeout`; false without one.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) std::free(event);
    }
    bool waitForMap(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        const int fd = xcb_get_file_descriptor(m_connection);
        while (std::chrono::steady_clock::now() < deadline) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const bool mapped = (event->response_type & ~0x80) == XCB_MAP_NOTIFY;
                std::free(event);
                if (mapped) return true;
            }
            if (xcb_connection_has_error(m_connection)) return false;
            fd_set read;
            FD_ZERO(&read);
            FD_SET(fd, &read);
            timeval wait{0, 20000};
            ::select(fd + 1, &read, nullptr, nullptr, &wait);
        }
        return false;
    }

private:
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    bool m_ok = false;
};

// Milliseconds from spawn to the first map; -1 when none came within 30 s.
double timeToFirstMap(MapWatch& watch, const std::vector<std::string>& args,
                      const std::string& display, bool completedOnboarding) {
    Account account(completedOnboarding);
    watch.drain();
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = spawn(args, account.environment(display));
    if (pid < 0) return -1;
    const bool mapped = watch.waitForMap(std::chrono::seconds(30));
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    end(pid);
    return mapped ? ms : -1;
}

double processCPUSeconds(pid_t pid) {
    return std::max(0.0, vexelo::bench::statCPUSeconds("/proc/" + std::to_string(pid) + "/stat"));
}

// Percent of one core over ten seconds, once mapped and settled; -1 when it did not map or
// ended.
double idleShare(MapWatch& watch, const std::vector<std::string>& args, const std::string& display,
                 bool completedOnboarding) {
    Account account(completedOnboarding);
    watch.drain();
    const pid_t pid = spawn(args, account.environment(display));
    if (pid < 0) return -1;
    double share = -1;
    if (watch.waitForMap(std::chrono::seconds(30))) {
        std::this_thread::sleep_for(std::chrono::seconds(4));
        const double before = processCPUSeconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double used = processCPUSeconds(pid) - before;
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (::waitpid(pid, nullptr, WNOHANG) == 0) share = used / seconds * 100;
    }
    end(pid);
    return share;
}

double median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--menu-window") == 0) return runMenuWindow(argc, argv);

    auto server = vexelo::test::XvfbServer::start(1920, 1080);
    if (!server) {
        std::puts("Xvfb did not start; nothing measured.");
        return 0;
    }
    MapWatch watch(server->display());
    if (!watch.ok()) {
        std::puts("could not watch the X server; nothing measured.");
        return 1;
    }
    char self[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) return 1;
    const std::vector<std::string> bare{std::string(self, std::size_t(length)), "--menu-window"};
    const char* other = std::getenv("VEXELO_FIRST_MAP_PROGRAM");
    const std::string program = other && *other ? other : VEXELO_PROGRAM;
    const std::vector<std::string> vexelo{program};
    const std::string& display = server->display();
    const int rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 11;

    timeToFirstMap(watch, bare, display, true);
    timeToFirstMap(watch, vexelo, display, true);
    std::vector<double> bareMs, chooserMs, onboardingMs;
    for (int i = 0; i < rounds; ++i) {
        bareMs.push_back(timeToFirstMap(watch, bare, display, true));
        chooserMs.push_back(timeToFirstMap(watch, vexelo, display, true));
        onboardingMs.push_back(timeToFirstMap(watch, vexelo, display, false));
    }
    const double bareMedian = median(bareMs);
    std::printf("first MapNotify after spawn, median of %d alternated runs (load %s):\n", rounds,
                [] {
                    static char text[64] = "?";
                    if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
                        if (!std::fgets(text, sizeof text, f)) text[0] = 0;
                        std::fclose(f);
                        text[std::strcspn(text, "\n")] = 0;
                    }
                    return text;
                }());
    std::printf("  Qt window with a menu and a label  %7.1f ms\n", bareMedian);
    std::printf("  Vexelo, start chooser              %7.1f ms  %.2fx\n", median(chooserMs),
                median(chooserMs) / bareMedian);
    std::printf("  Vexelo, first launch (onboarding)  %7.1f ms  %.2fx\n", median(onboardingMs),
                median(onboardingMs) / bareMedian);
    std::fflush(stdout);

    std::printf("idle CPU over 10 s after the map and 4 s more (percent of one core):\n");
    std::printf("  Qt window with a menu and a label  %6.2f %%\n",
                idleShare(watch, bare, display, true));
    std::fflush(stdout);
    std::printf("  Vexelo, start chooser (breathing)  %6.2f %%\n",
                idleShare(watch, vexelo, display, true));
    std::fflush(stdout);
    if (argc > 2) {
        std::printf("  Vexelo, project window, paused     %6.2f %%\n",
                    idleShare(watch, {program, argv[2]}, display, true));
    }
    return 0;
}
