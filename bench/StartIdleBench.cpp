// Cold start and idle CPU of the Vexelo program against a minimal Qt Widgets program
// (QtMenuLabelWindow: a main window with a menu bar and a label), both started as processes under
// a private Xvfb without a window manager, each run in an account of its own (private HOME and
// XDG folders, no session bus).
//
// Cold start: from the spawn to the first MapNotify of a top-level window of the spawned process,
// seen through SubstructureNotify on the root window (the window names its process in
// _NET_WM_PID), and to that window's first paint: the first DamageNotify of a DAMAGE object the
// watch makes on every top-level window as it is created, so no drawing after the map is missed;
// beside it, the window's last paint before it stayed unchanged for half a second (a window
// painted in stages, as the project window is, is whole then).
// Runs alternate between the two programs and the medians are compared; once on a fresh account (a
// first launch: the onboarding step), once on an account with a project (onboarding done, one
// project in the user's videos folder, which the start chooser lists), and once with that
// project's package named on the command line (the project window's first paint; any recording
// window mapped before it is counted and printed). Both sides of a pair, and the X server, run on
// the same two cores, chosen afresh for each pair as the least busy ones of the bench's own
// affinity mask, so that two runs at once, or other work, do not share fixed cores.
//
// Idle: the process's user and system CPU (utime + stime of /proc/<pid>/stat, all its threads)
// over a stretch of seconds once its start has settled, as a share of one core, with the X
// server's share beside it: the onboarding's welcome, the start chooser with nothing happening,
// the tour running over the chooser (the onboarding's last step continued by a click, through
// xdotool), and a project window open and paused.
//
//   StartIdleBench [rounds] [idle seconds]
//   StartIdleBench --first-map COMMAND [ARGUMENT...]   one start on $DISPLAY, its time in ms
//   StartIdleBench --make-project FOLDER               the bench's project, to look at by hand

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../tests/Support/TestMedia.h"
#include "BenchUtil.h"
#include "ServerProcess.h"
#include "Vexelo/Automation/Import/ImportedMediaProjectBuilder.h"
#include "XvfbServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long after its first paint a window may go on drawing before it is taken not to settle.
constexpr std::chrono::seconds settleLimit(3);

namespace {

// When a top-level window of a process was mapped and first drawn into.
struct WindowStart {
    std::optional<Clock::time_point> mapped;
    std::optional<Clock::time_point> painted;
    // The last drawing into it before it stayed unchanged for a while (see waitForWindow).
    std::optional<Clock::time_point> settled;
    int passedOver = 0;
};

// Watches the root window of one X display for top-level windows being created, mapped and
// drawn into.
class TopLevelMapWatch {
public:
    explicit TopLevelMapWatch(const std::string& display) {
        m_connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(m_connection)) return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Checked, so the selection is in force before anything is started.
        free(xcb_request_check(m_connection, xcb_change_window_attributes_checked(
                                                 m_connection, m_root, XCB_CW_EVENT_MASK, &mask)));
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof name - 1, name), nullptr);
        if (atom) m_pidAtom = atom->atom;
        free(atom);
        const char nameAtom[] = "_NET_WM_NAME";
        atom = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, sizeof nameAtom - 1, nameAtom), nullptr);
        if (atom) m_nameAtom = atom->atom;
        free(atom);
        const xcb_query_extension_reply_t* damage =
            xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (damage && damage->present) {
            free(xcb_damage_query_version_reply(
                m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
            m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
        }
    }
    ~TopLevelMapWatch() { xcb_disconnect(m_connection); }
    TopLevelMapWatch(const TopLevelMapWatch&) = delete;
    TopLevelMapWatch& operator=(const TopLevelMapWatch&) = delete;

    bool isConnected() const { return !xcb_connection_has_error(m_connection) && m_pidAtom; }
    bool seesPaints() const { return m_damageEvent != 0; }

    // Forgets what an earlier run left queued.
    void drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) free(event);
        for (const auto& [window, damage] : m_damages) xcb_damage_destroy(m_connection, damage);
        m_damages.clear();
        xcb_flush(m_connection);
    }

    // When the first top-level window of `pid` whose title `wanted` accepts (any, without one)
    // was mapped; none at the deadline.
    std::optional<Clock::time_point> waitForMaps(
        pid_t pid, Clock::time_point deadline,
        const std::function<bool(const std::string&)>& wanted = {}) {
        return waitForWindow(pid, deadline, false, wanted).mapped;
    }

    // When the first top-level window of `pid` whose title `wanted` accepts was mapped and,
    // with `paint`, first drawn into; with `quiet` as well, when it was last drawn into before
    // nothing more was drawn for that long (a window painted in stages settles at its last).
    // What did not come by the deadline is none. Windows of `pid` mapped before it are counted
    // in `passedOver`.
    WindowStart waitForWindow(pid_t pid, Clock::time_point deadline, bool paint,
                              const std::function<bool(const std::string&)>& wanted = {},
                              std::chrono::milliseconds quiet = {}) {
        WindowStart start;
        xcb_window_t counted = 0;
        std::optional<Clock::time_point> lastPaint;
        const bool settles = paint && quiet.count() > 0;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
                const Clock::time_point arrived = Clock::now();
                const int type = event->response_type & 0x7f;
                if (type == XCB_CREATE_NOTIFY) {
                    const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                    if (m_damageEvent && created->parent == m_root && !created->override_redirect)
                        watchPaints(created->window);
                } else if (type == XCB_MAP_NOTIFY && !start.mapped) {
                    const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                    if (isTopLevelOf(*map, pid)) {
                        if (!wanted || wanted(windowTitle(map->window))) {
                            start.mapped = arrived;
                            counted = map->window;
                        } else {
                            ++start.passedOver;
                        }
                    }
                } else if (m_damageEvent && type == m_damageEvent && counted) {
                    const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                    if (damage->drawable == counted) {
                        if (!start.painted) start.painted = arrived;
                        lastPaint = arrived;
                        // A damage object reports again only once its region is emptied.
                        if (settles) {
                            xcb_damage_subtract(m_connection, damage->damage, XCB_NONE, XCB_NONE);
                            xcb_flush(m_connection);
                        }
                    }
                }
                free(event);
                if (start.mapped && (!paint || !m_damageEvent || start.painted) && !settles)
                    return start;
            }
            if (xcb_connection_has_error(m_connection)) return start;
            const Clock::time_point now = Clock::now();
            if (settles && !m_damageEvent && start.mapped) return start;
            // A window that keeps drawing (an animation) never settles.
            if (settles && start.painted && now - *start.painted > settleLimit) return start;
            if (settles && lastPaint && now - *lastPaint >= quiet) {
                start.settled = lastPaint;
                return start;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
            if (left.count() <= 0) return start;
            if (settles && lastPaint)
                left = std::min(left, std::chrono::duration_cast<std::chrono::milliseconds>(
                                          quiet - (now - *lastPaint)) +
                                          std::chrono::milliseconds(1));
            pollfd readable{xcb_get_file_descriptor(m_connection), POLLIN, 0};
            ::poll(&readable, 1, static_cast<int>(left.count()));
        }
    }

private:
    bool isTopLevelOf(const xcb_map_notify_event_t& map, pid_t pid) {
        // Menus and tooltips are not windows of their own.
        if (map.event != m_root || map.override_redirect) return false;
        if (windowPid(map.window) == pid) return true;
        // Under a window manager the mapped child of the root is its frame around the client.
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, map.window), nullptr);
        if (!tree) return false;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        bool found = false;
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
            found = windowPid(children[i]) == pid;
        free(tree);
        return found;
    }

    // The title of `window` or, under a window manager, of the client inside its frame.
    std::string windowTitle(xcb_window_t window) {
        std::string title = ownTitle(window);
        if (!title.empty()) return title;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, window), nullptr);
        if (!tree) return title;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && title.empty(); ++i)
            title = ownTitle(children[i]);
        free(tree);
        return title;
    }

    std::string ownTitle(xcb_window_t window) {
        std::string title;
        for (const xcb_atom_t property : {m_nameAtom, xcb_atom_t(XCB_ATOM_WM_NAME)}) {
            if (!property) continue;
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(m_connection,
                                       xcb_get_property(m_connection, 0, window, property,
                                                        XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                                       nullptr);
            if (reply && reply->format == 8)
                title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                             static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            free(reply);
            if (!title.empty()) break;
        }
        return title;
    }

    pid_t windowPid(xcb_window_t window) {
        xcb_get_property_reply_t* property = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, 0, window, m_pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        pid_t pid = -1;
        if (property && property->format == 32 && xcb_get_property_value_length(property) == 4)
            pid = static_cast<pid_t>(
                *static_cast<const std::uint32_t*>(xcb_get_property_value(property)));
        free(property);
        return pid;
    }

    void watchPaints(xcb_window_t window) {
        const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
        xcb_damage_create(m_connection, damage, window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(m_connection);
        m_damages[window] = damage;
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_pidAtom = 0;
    xcb_atom_t m_nameAtom = 0;
    int m_damageEvent = 0;
    std::map<xcb_window_t, xcb_damage_damage_t> m_damages;
};

// A private home with its XDG folders, removed when done.
class Account {
public:
    // `onboardingLastStep`: a first launch stopped at the onboarding's last step, whose
    // Continue starts the tour.
    enum class Kind { fresh, withProject, onboardingLastStep };

    Account(Kind kind, const fs::path& project) {
        std::string pattern = (fs::temp_directory_path() / "vexelo-start-idle-XXXXXX").string();
        m_home = ::mkdtemp(pattern.data());
        fs::create_directories(m_home / ".config/Vexelo");
        fs::create_directories(m_home / "run");
        fs::permissions(m_home / "run", fs::perms::owner_all);
        if (kind == Kind::onboardingLastStep)
            std::ofstream(m_home / ".config/Vexelo/Vexelo.conf")
                << "[General]\nVexel.onboardingStep=optional\n";
        if (kind == Kind::withProject) {
            std::ofstream(m_home / ".config/Vexelo/Vexelo.conf")
                << "[General]\nVexel.hasCompletedOnboarding=true\n";
            m_package = m_home / "Videos/Vexelo" / project.filename();
            fs::create_directories(m_package.parent_path());
            fs::copy(project, m_package, fs::copy_options::recursive);
        }
    }
    ~Account() {
        std::error_code ignored;
        fs::remove_all(m_home, ignored);
    }
    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    const fs::path& package() const { return m_package; }
    fs::path log() const { return m_home / "output.log"; }

    std::vector<std::string> environment(const std::string& display) const {
        std::vector<std::string> kept;
        for (char** entry = environ; *entry; ++entry) {
            const std::string variable = *entry;
            const auto named = [&](const char* prefix) { return variable.rfind(prefix, 0) == 0; };
            if (named("DISPLAY=") || named("HOME=") || named("XDG_") || named("QT_") ||
                named("DBUS_SESSION_BUS_ADDRESS=") || named("SESSION_MANAGER="))
                continue;
            kept.push_back(variable);
        }
        const std::string home = m_home.string();
        kept.insert(
            kept.end(),
            {"DISPLAY=" + display, "HOME=" + home, "XDG_CONFIG_HOME=" + home + "/.config",
             "XDG_DATA_HOME=" + home + "/.local/share", "XDG_CACHE_HOME=" + home + "/.cache",
             "XDG_RUNTIME_DIR=" + home + "/run", "QT_QPA_PLATFORM=xcb"});
        return kept;
    }

private:
    fs::path m_home;
    fs::path m_package;
};

pid_t spawn(const std::vector<std::string>& command, const std::vector<std::string>& environment,
            const fs::path& log) {
    std::vector<char*> argv, envp;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed ? -1 : pid;
}

// Milliseconds from the spawn to the map of the first top-level window `wanted` accepts and to
// that window's first paint; -1 for what did not come.
struct StartMilliseconds {
    double map = -1;
    double paint = -1;
    double settled = -1;
    int passedOver = 0;
};

using TitleMatch = std::function<bool(const std::string&)>;

// How long a window must stay undrawn for its start to count as settled.
constexpr std::chrono::milliseconds settleQuiet(500);

// The project window is named after its project; the recording window is "Vexelo".
bool isProjectWindowTitle(const std::string& title) {
    return title != "Vexelo";
}

StartMilliseconds timeToWindow(TopLevelMapWatch& watch, const std::vector<std::string>& command,
                               const Account& account, const std::string& display,
                               const TitleMatch& wanted) {
    watch.drain();
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, account.environment(display), account.log());
    if (pid <= 0) return {};
    const WindowStart seen =
        watch.waitForWindow(pid, start + std::chrono::seconds(30), true, wanted, settleQuiet);
    vexelo::test::stopServerProcess(pid);
    const auto since = [&](const std::optional<Clock::time_point>& at) {
        return at ? std::chrono::duration<double, std::milli>(*at - start).count() : -1.0;
    };
    return {since(seen.mapped), since(seen.painted), since(seen.settled), seen.passedOver};
}

double processCPUSeconds(pid_t pid) {
    return vexelo::bench::statCPUSeconds("/proc/" + std::to_string(pid) + "/stat");
}

struct IdleShare {
    double process = -1;
    double xServer = -1;
};

// Percent of one core the process and the X server used over `seconds`, counted once a top-level
// window `wanted` accepts (any, without one) was mapped, `before` (when given) ran and `settle`
// seconds more passed; -1 when it did not get there or ended early.
IdleShare idleShare(TopLevelMapWatch& watch, const std::vector<std::string>& command,
                    const Account& account, const std::string& display, pid_t xServer,
                    double settle, double seconds, const std::function<void(pid_t)>& before = {},
                    const TitleMatch& wanted = {}) {
    watch.drain();
    const pid_t pid = spawn(command, account.environment(display), account.log());
    if (pid <= 0) return {};
    IdleShare share;
    if (watch.waitForMaps(pid, Clock::now() + std::chrono::seconds(60), wanted)) {
        if (before) before(pid);
        std::this_thread::sleep_for(std::chrono::duration<double>(settle));
        const double processBefore = processCPUSeconds(pid);
        const double serverBefore = processCPUSeconds(xServer);
        const Clock::time_point from = Clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double processAfter = processCPUSeconds(pid);
        const double serverAfter = processCPUSeconds(xServer);
        const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
        if (processBefore >= 0 && processAfter >= 0)
            share.process = (processAfter - processBefore) / elapsed * 100;
        if (serverBefore >= 0 && serverAfter >= 0)
            share.xServer = (serverAfter - serverBefore) / elapsed * 100;
    }
    vexelo::test::stopServerProcess(pid);
    return share;
}

// Clicks the onboarding's last Continue (560 x 700 window, the button at 320, 664) through
// XTEST, as a user would; false without xdotool.
bool continueOnboardingIn(pid_t pid, const std::string& display) {
    // The window is picked by its name: a search with no pattern takes the next word for one.
    const std::vector<std::string> command = {"/usr/bin/xdotool",
                                              "search",
                                              "--onlyvisible",
                                              "--pid",
                                              std::to_string(pid),
                                              "--name",
                                              "^Vexelo$",
                                              "mousemove",
                                              "--window",
                                              "%1",
                                              "320",
                                              "664",
                                              "click",
                                              "1"};
    if (!fs::exists(command.front())) return false;
    std::vector<std::string> environment = {"DISPLAY=" + display};
    const pid_t tool = spawn(command, environment, "/dev/null");
    if (tool <= 0) return false;
    int status = 0;
    ::waitpid(tool, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// Busy and total jiffies of each core, from /proc/stat.
std::map<int, std::pair<unsigned long long, unsigned long long>> coreTimes() {
    std::map<int, std::pair<unsigned long long, unsigned long long>> times;
    std::ifstream file("/proc/stat");
    std::string line;
    while (std::getline(file, line)) {
        int core = -1;
        unsigned long long user = 0, nice = 0, system = 0, idle = 0, wait = 0, irq = 0, soft = 0,
                           steal = 0;
        if (std::sscanf(line.c_str(), "cpu%d %llu %llu %llu %llu %llu %llu %llu %llu", &core, &user,
                        &nice, &system, &idle, &wait, &irq, &soft, &steal) != 9)
            continue;
        const unsigned long long busy = user + nice + system + irq + soft + steal;
        times[core] = {busy, busy + idle + wait};
    }
    return times;
}

// The `count` least busy cores of `allowed` over a short look, in order.
std::vector<int> quietestCores(const cpu_set_t& allowed, int count) {
    const auto before = coreTimes();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const auto after = coreTimes();
    std::vector<std::pair<double, int>> busy;
    for (const auto& [core, now] : after) {
        if (!CPU_ISSET(core, &allowed)) continue;
        const auto then = before.find(core);
        if (then == before.end()) continue;
        const double total = double(now.second - then->second.second);
        busy.emplace_back(total > 0 ? double(now.first - then->second.first) / total : 1.0, core);
    }
    std::sort(busy.begin(), busy.end());
    std::vector<int> cores;
    for (std::size_t i = 0; i < busy.size() && int(i) < count; ++i) cores.push_back(busy[i].second);
    std::sort(cores.begin(), cores.end());
    return cores;
}

// Puts the bench (and so what it spawns) and every thread of `other` on `cores`.
bool pinTo(const std::vector<int>& cores, pid_t other) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int core : cores) CPU_SET(core, &set);
    bool pinned = ::sched_setaffinity(0, sizeof set, &set) == 0;
    std::error_code error;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(other) + "/task", error))
        pinned =
            ::sched_setaffinity(std::atoi(task.path().filename().c_str()), sizeof set, &set) == 0 &&
            pinned;
    return pinned;
}

// Pins the next pair to the two quietest cores, and remembers which were used.
class PairCores {
public:
    PairCores(const cpu_set_t& allowed, pid_t xServer) : m_allowed(allowed), m_xServer(xServer) {}

    void pinNext() {
        const std::vector<int> cores = quietestCores(m_allowed, 2);
        if (cores.empty() || !pinTo(cores, m_xServer)) {
            m_failed = true;
            return;
        }
        std::string name;
        for (int core : cores) name += (name.empty() ? "" : "+") + std::to_string(core);
        ++m_used[name];
    }

    // The core pairs used so far and how often, then forgotten.
    std::string takeSummary() {
        std::string text = m_failed ? "not pinned, " : "";
        for (const auto& [name, times] : m_used)
            text += (text.empty() || m_failed ? "" : " ") + name + "x" + std::to_string(times);
        m_used.clear();
        m_failed = false;
        return "cores " + text;
    }

private:
    cpu_set_t m_allowed;
    pid_t m_xServer;
    std::map<std::string, int> m_used;
    bool m_failed = false;
};

std::string loadAverage() {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    file >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "load %.2f %.2f %.2f", one, five, fifteen);
    return text;
}

// A project of a ten-second screen-like recording, made once for every account that has one.
std::optional<fs::path> makeProject(const fs::path& folder) {
    const fs::path movie = folder / "recording.mp4";
    if (!vexelo::testmedia::runFFmpeg({"-f", "lavfi", "-i", "testsrc2=s=1280x720:r=30:d=10", "-c:v",
                                       "libx264", "-preset", "ultrafast", "-g", "60", "-pix_fmt",
                                       "yuv420p", movie.string()}))
        return std::nullopt;
    try {
        return vexelo::ImportedMediaProjectBuilder::createProject({movie}, nullptr, folder);
    } catch (const std::exception& error) {
        std::printf("the project could not be made: %s\n", error.what());
        return std::nullopt;
    }
}

int timeOneStart(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (argc < 3 || !display) {
        std::fprintf(stderr,
                     "usage: DISPLAY=:N StartIdleBench --first-map COMMAND [ARGUMENT...]\n");
        return 2;
    }
    TopLevelMapWatch watch(display);
    if (!watch.isConnected()) {
        std::fprintf(stderr, "no X display at %s\n", display);
        return 1;
    }
    std::vector<std::string> command(argv + 2, argv + argc);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawn(command, environment, "/dev/null");
    if (pid <= 0) return 1;
    const auto mapped = watch.waitForMaps(pid, start + std::chrono::seconds(30));
    vexelo::test::stopServerProcess(pid);
    if (!mapped) return 1;
    std::printf("%.1f\n", std::chrono::duration<double, std::milli>(*mapped - start).count());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--first-map") == 0) return timeOneStart(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--make-project") == 0) {
        const std::optional<fs::path> made = makeProject(argv[2]);
        if (made) std::printf("%s\n", made->c_str());
        return made ? 0 : 1;
    }
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 11;
    const double idleSeconds = argc > 2 ? std::max(2.0, std::atof(argv[2])) : 10;

    // The cores the bench may use at all; each pair is pinned to two of them, chosen just before.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        for (int core = 0; core < static_cast<int>(std::thread::hardware_concurrency()); ++core)
            CPU_SET(core, &allowed);
    auto server = vexelo::test::XvfbServer::start(1920, 1080);
    if (!server) {
        std::puts("Xvfb did not start; nothing measured.");
        return 0;
    }
    const std::string display = server->display();
    TopLevelMapWatch watch(display);
    if (!watch.isConnected()) {
        std::puts("the X display could not be watched; nothing measured.");
        return 1;
    }
    std::string pattern = (fs::temp_directory_path() / "vexelo-start-idle-project-XXXXXX").string();
    const fs::path projectFolder = ::mkdtemp(pattern.data());
    const std::optional<fs::path> project = makeProject(projectFolder);
    if (!project) {
        std::puts("the bench project could not be made; nothing measured.");
        return 1;
    }

    const std::vector<std::string> vexelo = {VEXELO_PROGRAM};
    const std::vector<std::string> qtWindow = {QT_MENU_LABEL_PROGRAM};
    std::printf(
        "cold start to the first mapped window and to its first paint, medians of %d alternated "
        "pairs (private HOME and XDG folders, no window manager%s):\n",
        rounds, watch.seesPaints() ? "" : "; no DAMAGE extension, so no paints");
    struct StartCase {
        const char* name;
        const char* figure;
        Account::Kind kind;
        bool package;
        double goal;
    };
    const StartCase startCases[] = {
        {"fresh account", "first-paint/floor", Account::Kind::fresh, false, 2.5},
        {"account with project", "chooser-paint/floor", Account::Kind::withProject, false, 2.5},
        {"project package given", "project-paint/floor", Account::Kind::withProject, true, 3.5},
    };
    PairCores pairCores(allowed, server->pid());
    for (const StartCase& c : startCases) {
        const std::string before = loadAverage();
        std::vector<double> ourMaps, ourPaints, floorMaps, floorPaints, ourSettled, floorSettled;
        int passedOver = 0;
        // One of each first, untimed, so that both find their libraries in the page cache.
        for (int i = -1; i < rounds; ++i) {
            pairCores.pinNext();
            const Account qtAccount(Account::Kind::fresh, *project);
            const StartMilliseconds qt = timeToWindow(watch, qtWindow, qtAccount, display, {});
            const Account account(c.kind, *project);
            std::vector<std::string> command = vexelo;
            if (c.package) command.push_back(account.package().string());
            const StartMilliseconds v =
                timeToWindow(watch, command, account, display,
                             c.package ? TitleMatch(isProjectWindowTitle) : TitleMatch());
            if (i < 0) continue;
            if (qt.map > 0) floorMaps.push_back(qt.map);
            if (qt.paint > 0) floorPaints.push_back(qt.paint);
            if (v.map > 0) ourMaps.push_back(v.map);
            if (v.paint > 0) ourPaints.push_back(v.paint);
            if (qt.settled > 0) floorSettled.push_back(qt.settled);
            if (v.settled > 0) ourSettled.push_back(v.settled);
            passedOver += v.passedOver;
        }
        const double paint = median(ourPaints), floorPaint = median(floorPaints);
        const double map = median(ourMaps), floorMap = median(floorMaps);
        // The last paint before the window stayed unchanged: a window painted in stages is done.
        char settledText[160];
        if (ourSettled.empty() || floorSettled.empty())
            std::snprintf(settledText, sizeof settledText,
                          "still drawing %lld s after its first paint",
                          static_cast<long long>(settleLimit.count()));
        else
            std::snprintf(settledText, sizeof settledText,
                          "last paint before %lld ms unchanged %.2f of the floor's, %.1f ms / "
                          "%.1f ms",
                          static_cast<long long>(settleQuiet.count()),
                          median(ourSettled) / median(floorSettled), median(ourSettled),
                          median(floorSettled));
        std::printf(
            "  %-22s %s %.2f  (goal at most %.1f; first map %.2f of the floor's; paint %.1f ms / "
            "%.1f ms, map %.1f ms / %.1f ms; %s; %zu of %d paints seen%s; %s; %s, then %s)\n",
            c.name, c.figure, paint / floorPaint, c.goal, map / floorMap, paint, floorPaint, map,
            floorMap, settledText, ourPaints.size(), rounds,
            c.package
                ? (", recording windows mapped before it: " + std::to_string(passedOver)).c_str()
                : "",
            pairCores.takeSummary().c_str(), before.c_str(), loadAverage().c_str());
    }

    std::printf(
        "idle CPU over %.0f s once settled, percent of one core (the X server's beside it):\n",
        idleSeconds);
    const pid_t xServer = server->pid();
    const auto report = [&pairCores](const char* name, const IdleShare& share, const char* goal,
                                     const std::string& before) {
        std::printf("  %-28s %6.2f %%  (X server %.2f %%; goal at most %s; %s; %s, then %s)\n",
                    name, share.process, share.xServer, goal, pairCores.takeSummary().c_str(),
                    before.c_str(), loadAverage().c_str());
    };
    {
        const std::string before = loadAverage();
        const Account qtAccount(Account::Kind::fresh, *project);
        pairCores.pinNext();
        const IdleShare qt =
            idleShare(watch, qtWindow, qtAccount, display, xServer, 2, idleSeconds);
        report("Qt menu+label window", qt, "-", before);
    }
    {
        const std::string before = loadAverage();
        const Account account(Account::Kind::fresh, *project);
        pairCores.pinNext();
        report("onboarding welcome shown",
               idleShare(watch, vexelo, account, display, xServer, 3, idleSeconds), "2%", before);
    }
    {
        const std::string before = loadAverage();
        const Account account(Account::Kind::withProject, *project);
        pairCores.pinNext();
        report("start chooser shown",
               idleShare(watch, vexelo, account, display, xServer, 3, idleSeconds), "2%", before);
    }
    {
        const std::string before = loadAverage();
        const Account account(Account::Kind::onboardingLastStep, *project);
        bool pressed = false;
        pairCores.pinNext();
        const IdleShare tour =
            idleShare(watch, vexelo, account, display, xServer, 3, idleSeconds, [&](pid_t pid) {
                std::this_thread::sleep_for(std::chrono::seconds(2));
                pressed = continueOnboardingIn(pid, display);
            });
        if (pressed)
            report("tour running over chooser", tour, "2%", before);
        else
            std::puts("  tour running over chooser    not measured: xdotool could not click");
    }
    {
        const std::string before = loadAverage();
        const Account account(Account::Kind::withProject, *project);
        pairCores.pinNext();
        report("project window open, paused",
               idleShare(watch, {VEXELO_PROGRAM, account.package().string()}, account, display,
                         xServer, 5, idleSeconds, {}, isProjectWindowTitle),
               "1%", before);
    }
    std::error_code ignored;
    fs::remove_all(projectFolder, ignored);
    return 0;
}
