// The helper program against windows of other processes on a real X server with a window
// manager (Xvfb and openbox), driven through the application's own client, which starts it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ServerProcess.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Foundation/Log.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"
#include "Vexelo/WindowHelper/Listener/WindowHelperListener.h"
#include "Vexelo/WindowHelper/Service/WindowResizeXPCService.h"
#include "Vexelo/WindowHelper/X11/X11WindowHelperSystem.h"
#include "XvfbServer.h"

namespace vexelo {
namespace helper_on_x11_tests {

using namespace std::chrono_literals;

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Starts `argv` with DISPLAY set; it ends with this process. Its standard output goes to
// `output` when given.
pid_t startProcess(const std::vector<std::string>& argv, const std::string& display,
                   int* output = nullptr) {
    int fds[2] = {-1, -1};
    if (output && ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::string displayEntry = "DISPLAY=" + display;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        test::endWithParent(parent);
        ::dup2(output ? fds[1] : devNull, 1);
        ::dup2(devNull, 2);
        ::putenv(const_cast<char*>(displayEntry.c_str()));
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(devNull);
    if (output) {
        ::close(fds[1]);
        *output = fds[0];
    }
    return pid;
}

std::string readLine(int fd, std::chrono::milliseconds limit) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, int(left.count())) <= 0) return line;
        char c = 0;
        if (::read(fd, &c, 1) != 1 || c == '\n') return line;
        line += c;
    }
}

// Waits for an X condition, looking again whenever the root window's properties change.
bool waitOnRoot(X11Connection& x, const std::function<bool()>& holds,
                std::chrono::milliseconds limit = 10s) {
    xcb_connection_t* c = x.connection();
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, x.root(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{xcb_get_file_descriptor(c), POLLIN, 0};
        ::poll(&readable, 1, int(std::min<long>(left.count(), 100)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    }
    return true;
}

std::vector<std::uint32_t> rootValues(X11Connection& x, const char* property) {
    const auto value =
        takeProperty(x.connection(), requestProperty(x.connection(), x.root(), x.atom(property)));
    return value ? value->values32() : std::vector<std::uint32_t>{};
}

// A window of another process: title, place and size, and "fixed" or "min <w> <h>".
class TestWindow {
public:
    TestWindow(const std::string& display, const std::string& title, int x, int y, int width,
               int height, std::vector<std::string> extra = {}) {
        std::vector<std::string> argv = {VEXELO_TEST_WINDOW_PROGRAM, title,
                                         std::to_string(x),          std::to_string(y),
                                         std::to_string(width),      std::to_string(height)};
        argv.insert(argv.end(), extra.begin(), extra.end());
        int output = -1;
        m_pid = startProcess(argv, display, &output);
        const std::string line = readLine(output, 10s);
        ::close(output);
        if (!line.empty()) m_window = std::uint32_t(std::stoul(line));
    }
    ~TestWindow() { test::stopServerProcess(m_pid); }

    pid_t pid() const { return m_pid; }
    std::uint32_t window() const { return m_window; }

    WindowResizeRequest request(X11Connection& x, WindowResizePreset preset) const {
        const auto client = x11ClientWindow(x, m_window);
        WindowResizeRequest r;
        r.windowID = m_window;
        r.pid = m_pid;
        r.title = client && client->title ? *client->title : "";
        if (client)
            r.frame = {double(client->x), double(client->y), double(client->width),
                       double(client->height)};
        r.preset = preset;
        return r;
    }

private:
    pid_t m_pid = -1;
    std::uint32_t m_window = 0;
};

class WindowHelperOnX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureQtCoreApplication();
        if (!test::XvfbServer::isInstalled() || !onPath("openbox")) return;
        installed = true;
        server = test::XvfbServer::start(1920, 1080).release();
        if (!server) {
            problem = "Xvfb did not start";
            return;
        }
        windowManager = startProcess({"/usr/bin/openbox"}, server->display());
        x = X11Connection::open(server->display()).release();
        // The window manager is ready once it says it honours activation requests.
        const bool ready = x && waitOnRoot(*x, [] {
                               const auto supported = rootValues(*x, "_NET_SUPPORTED");
                               return std::find(supported.begin(), supported.end(),
                                                x->atom("_NET_ACTIVE_WINDOW")) != supported.end();
                           });
        // It says so before it has read its configuration; it manages windows once it has.
        if (!ready) {
            problem = "openbox did not announce _NET_ACTIVE_WINDOW";
            return;
        }
        if (!windowManagerManages()) {
            problem = "openbox did not manage a window";
            return;
        }
        // The helper the client starts finds the X server through the environment.
        if (const char* old = std::getenv("DISPLAY")) savedDisplay = new std::string(old);
        ::setenv("DISPLAY", server->display().c_str(), 1);
        folder = new QTemporaryDir();
        serviceName = new std::string(folder->path().toStdString() + "/helper");
    }

    static void TearDownTestSuite() {
        if (serviceName) {
            if (const pid_t helper = helperPid(); helper > 0) test::stopServerProcess(helper);
            delete serviceName;
            serviceName = nullptr;
        }
        delete folder;
        folder = nullptr;
        if (savedDisplay) {
            ::setenv("DISPLAY", savedDisplay->c_str(), 1);
            delete savedDisplay;
            savedDisplay = nullptr;
        } else {
            ::unsetenv("DISPLAY");
        }
        delete x;
        x = nullptr;
        test::stopServerProcess(windowManager);
        windowManager = -1;
        delete server;
        server = nullptr;
    }

    void SetUp() override {
        if (!installed) GTEST_SKIP() << "needs Xvfb and openbox";
        if (!serviceName) FAIL() << problem;
    }

    // Whether a probe window gets managed. Just after its start openbox can leave the first
    // window it is handed unmanaged until that window goes; a second one is then managed.
    static bool windowManagerManages() {
        const auto own = X11Connection::open(server->display());
        if (!own) return false;
        xcb_connection_t* c = own->connection();
        for (int attempt = 0; attempt < 4; ++attempt) {
            const xcb_window_t probe = xcb_generate_id(c);
            xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, own->root(), 0, 0, 10, 10, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
            xcb_map_window(c, probe);
            xcb_flush(c);
            const bool managed = waitOnRoot(
                *x,
                [&] {
                    const auto clients = rootValues(*x, "_NET_CLIENT_LIST");
                    return std::find(clients.begin(), clients.end(), probe) != clients.end();
                },
                3s);
            xcb_destroy_window(c, probe);
            // A round trip, so the server has done it.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            if (managed) return true;
        }
        return false;
    }

    // The helper serving the name, by the credentials of a connection to it.
    static pid_t helperPid() {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(*serviceName));
        if (!socket.waitForConnected(1000)) return -1;
        ucred peer{};
        socklen_t length = sizeof peer;
        const bool read = ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED,
                                       &peer, &length) == 0;
        socket.abort();
        return read ? peer.pid : -1;
    }

    WindowResizeHelperClient client() const {
        WindowResizeHelperClient::Options options;
        options.serviceName = *serviceName;
        options.timeLimit = 10s;
        options.helperProgram = VEXELO_WINDOW_HELPER_PROGRAM;
        options.primaryScreenHeight = [] { return std::optional<double>(1080); };
        return WindowResizeHelperClient(options);
    }

    static WindowResizeRect frameOf(std::uint32_t window) {
        const auto client = x11ClientWindow(*x, window);
        if (!client) return {};
        return {double(client->x), double(client->y), double(client->width),
                double(client->height)};
    }

    static std::uint32_t activeWindow() {
        const auto values = rootValues(*x, "_NET_ACTIVE_WINDOW");
        return values.empty() ? 0 : values.front();
    }

    static std::uint32_t topWindow() {
        const auto values = rootValues(*x, "_NET_CLIENT_LIST_STACKING");
        return values.empty() ? 0 : values.back();
    }

    template <class Call>
    static WindowResizeError errorOf(Call&& call) {
        try {
            call();
        } catch (const WindowResizeError& error) {
            return error;
        }
        ADD_FAILURE() << "the call did not fail";
        return WindowResizeError(WindowResizeError::NotWindowSource{});
    }

    static inline bool installed = false;
    static inline const char* problem = "";
    static inline test::XvfbServer* server = nullptr;
    static inline pid_t windowManager = -1;
    static inline X11Connection* x = nullptr;
    static inline std::string* savedDisplay = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline std::string* serviceName = nullptr;
};

TEST_F(WindowHelperOnX11, TheClientStartsTheHelperWhichSizesAWindowToEachPreset) {
    TestWindow notes(server->display(), "Notes", 100, 100, 640, 480);
    ASSERT_NE(notes.window(), 0u);
    // The room a client area has on the 1920 by 1080 screen once openbox's title bar and
    // borders are on it too.
    const auto system = X11WindowHelperSystem::open(server->display());
    ASSERT_TRUE(system);
    const WindowHelperDecorations d = system->decorations(notes.window());
    ASSERT_GT(d.top, 0) << "openbox publishes the frame's extents";
    const double roomWidth = 1920 - d.left - d.right;
    const double roomHeight = 1080 - d.top - d.bottom;
    struct Case {
        WindowResizePreset preset;
        // Width by height, and whether it is the preset's own size.
        double ratio;
        bool own;
    };
    const Case cases[] = {
        {WindowResizePreset::hd720p, 16.0 / 9, true},
        {WindowResizePreset::fullHD1080p, 16.0 / 9, false},
        {WindowResizePreset::portrait720p, 9.0 / 16, false},
        {WindowResizePreset::maxPortrait9x16, 9.0 / 16, false},
        {WindowResizePreset::square1080p, 1, false},
    };
    const auto helper = client();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(rawValue(c.preset)));
        const WindowResizeOutcome outcome = helper.resizeWindow(notes.request(*x, c.preset));
        const WindowResizeRect& f = outcome.appliedFrame;
        EXPECT_EQ(outcome.preset, c.preset);
        EXPECT_EQ(outcome.requestedSize, (WindowResizeSize{f.width, f.height}));
        EXPECT_EQ(outcome.requestedFrame, std::nullopt);
        EXPECT_EQ(outcome.matchesPreset(), c.own);
        // What the helper reports is what the X server shows.
        EXPECT_EQ(frameOf(notes.window()), f);
        // The whole window, decorations and all, is on the screen and centred on it.
        EXPECT_GE(f.x - d.left, 0);
        EXPECT_GE(f.y - d.top, 0);
        EXPECT_LE(f.x + f.width + d.right, 1920);
        EXPECT_LE(f.y + f.height + d.bottom, 1080);
        EXPECT_NEAR((f.x - d.left) - (1920 - f.x - f.width - d.right), 0, 1);
        // The preset's shape, as large as the room allows where its own size does not fit.
        EXPECT_NEAR(f.width / f.height, c.ratio, 0.01);
        if (!c.own) EXPECT_TRUE(f.width > roomWidth - 2 || f.height > roomHeight - 2);
    }
    EXPECT_GT(helperPid(), 0);
}

TEST_F(WindowHelperOnX11, AnExactFramePlacesTheClientAreaAndRevealBringsAWindowForward) {
    TestWindow left(server->display(), "Left pane", 50, 50, 500, 400);
    TestWindow right(server->display(), "Right pane", 700, 50, 500, 400);
    ASSERT_NE(left.window(), 0u);
    ASSERT_NE(right.window(), 0u);
    const auto helper = client();

    // The client's target frames are in screen coordinates (origin bottom-left, y upwards): a
    // frame 600 high whose bottom is 200 above the screen's bottom edge has its top at 280.
    CaptureSourceItem item;
    item.id = CaptureSourceType::window(left.window());
    item.title = "Left pane";
    const WindowResizeRect shown = left.request(*x, WindowResizePreset::hd720p).frame;
    item.frame = {shown.x, shown.y, shown.width, shown.height};
    item.owningApplicationPID = left.pid();
    const WindowResizeOutcome outcome =
        helper.resizeWindow(item, CaptureSourceRect{40, 200, 800, 600});
    const WindowResizeRect expected{40, 280, 800, 600};
    EXPECT_EQ(outcome.requestedFrame, expected);
    EXPECT_TRUE(outcome.matchesRequest());
    EXPECT_EQ(frameOf(left.window()), expected);

    helper.revealWindow(right.request(*x, WindowResizePreset::hd720p));
    EXPECT_EQ(activeWindow(), right.window());
    EXPECT_EQ(topWindow(), right.window());
    helper.revealWindow(left.request(*x, WindowResizePreset::hd720p));
    EXPECT_EQ(activeWindow(), left.window());
    EXPECT_EQ(topWindow(), left.window());
    // A reveal moves nothing.
    EXPECT_EQ(frameOf(left.window()), expected);
}

TEST_F(WindowHelperOnX11, FailuresComeBackWithTheirDiagnostics) {
    TestWindow fixed(server->display(), "Fixed", 200, 200, 400, 300, {"fixed"});
    TestWindow wide(server->display(), "Wide", 100, 100, 1400, 700, {"min", "1400", "700"});
    ASSERT_NE(fixed.window(), 0u);
    ASSERT_NE(wide.window(), 0u);
    const auto helper = client();

    const WindowResizeError notResizable =
        errorOf([&] { helper.resizeWindow(fixed.request(*x, WindowResizePreset::hd720p)); });
    EXPECT_TRUE(notResizable.is<WindowResizeError::WindowNotResizable>());
    EXPECT_EQ(notResizable.debug(), "stage=size-settable result=0 settable=false");
    EXPECT_EQ(frameOf(fixed.window()).width, 400);

    // A window that keeps a least width settles wider than 720p and is not refitted.
    const WindowResizeOutcome atLeast =
        helper.resizeWindow(wide.request(*x, WindowResizePreset::hd720p));
    EXPECT_EQ(atLeast.requestedSize, (WindowResizeSize{1280, 720}));
    EXPECT_EQ(atLeast.appliedFrame.width, 1400);
    EXPECT_EQ(atLeast.appliedFrame, frameOf(wide.window()));

    // A window number the server does not know, another title and a frame far away.
    WindowResizeRequest elsewhere = fixed.request(*x, WindowResizePreset::hd720p);
    elsewhere.windowID = 0x7ffffff;
    elsewhere.title = "Elsewhere";
    elsewhere.frame = {5000, 5000, 100, 100};
    const WindowResizeError noMatch = errorOf([&] { helper.revealWindow(elsewhere); });
    EXPECT_TRUE(noMatch.is<WindowResizeError::NoMatchingWindow>());
    EXPECT_EQ(noMatch.debug().rfind("stage=candidate-match threshold=90 best=", 0), 0u)
        << noMatch.debug();

    WindowResizeRequest noWindows = elsewhere;
    noWindows.pid = ::getpid();
    const WindowResizeError none = errorOf([&] { helper.resizeWindow(noWindows); });
    EXPECT_TRUE(none.is<WindowResizeError::NoAccessibleWindows>());
    EXPECT_EQ(none.debug(), "stage=window-enumeration rawAX=0 pid=" + std::to_string(::getpid()) +
                                " cgBounds=nil fallback=miss");
    // And the helper is trusted on a display it reaches.
    EXPECT_NO_THROW(helper.requestAccessibilityAccess());
}

// Connects to `path` as the user nobody in a child process; 0 when it connected and the other
// end closed without a byte, 1 when the connection was refused, 2 when bytes came back.
int connectAsAnotherUser(const std::string& path, bool sendRequest) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) ::_exit(1);
        if (sendRequest) {
            const char line[] = "{\"method\":\"requestAccessibilityAccessWithReply:\"}\n";
            [[maybe_unused]] const auto sent = ::write(fd, line, sizeof line - 1);
        }
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 5000) <= 0) ::_exit(4);
        char byte = 0;
        ::_exit(::read(fd, &byte, 1) > 0 ? 2 : 0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(WindowHelperOnX11, ConnectionsFromAnotherUserAreRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // The helper is running from the cases before, or is started now.
    client().requestAccessibilityAccess();
    const std::string path = *serviceName;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The socket file is closed to others: the connection does not even reach the helper.
    EXPECT_EQ(info.st_mode & 077, 0u);
    EXPECT_EQ(connectAsAnotherUser(path, true), 1);
    // Opened up by hand, the helper itself still drops the stranger without a word, and keeps
    // serving its own user.
    ::chmod(folder->path().toStdString().c_str(), 0777);
    ::chmod(path.c_str(), 0777);
    EXPECT_EQ(connectAsAnotherUser(path, true), 0);
    EXPECT_NO_THROW(client().requestAccessibilityAccess());
}

TEST(WindowHelperOnDemand, AHelperThatEndsWithoutListeningFailsTheCallAtOnce) {
    test::ensureQtCoreApplication();
    QTemporaryDir dir;
    WindowResizeHelperClient::Options options;
    options.serviceName = dir.path().toStdString() + "/helper";
    options.timeLimit = 20s;
    options.primaryScreenHeight = [] { return std::optional<double>(1080); };
    // Not a time-out: the client sees the program end and stops waiting for it.
    for (const std::string program : {"/bin/false", "/nonexistent/VexelWindowHelper", ""}) {
        SCOPED_TRACE(program);
        options.helperProgram = program;
        const WindowResizeHelperClient client(options);
        try {
            client.requestAccessibilityAccess();
            ADD_FAILURE() << "the call did not fail";
        } catch (const WindowResizeError& error) {
            EXPECT_TRUE(error.is<WindowResizeError::HelperUnavailable>());
            EXPECT_EQ(error.debug(), "stage=xpc-invalidated service=" + options.serviceName);
        }
    }
}

TEST(WindowHelperListenerEnd, ConnectionsStillOpenEndWithTheListener) {
    test::ensureQtCoreApplication();
    QTemporaryDir dir;
    WindowResizeXPCService service([] { return std::unique_ptr<WindowHelperSystem>(); });
    WindowHelperListener::Options options;
    options.serviceName = dir.path().toStdString() + "/helper";
    auto listener = std::make_unique<WindowHelperListener>(service, options);
    ASSERT_EQ(listener->listen(), WindowHelperListener::ListenResult::listening);
    const QString name = QString::fromStdString(listener->fullServerName());
    // One connection stays open; a second one's answer shows the first was taken before it.
    QLocalSocket open;
    open.connectToServer(name);
    ASSERT_TRUE(open.waitForConnected(1000));
    open.write("{\"method\":");
    QLocalSocket answered;
    answered.connectToServer(name);
    ASSERT_TRUE(answered.waitForConnected(1000));
    // The service says what it made of the line; kept here, not on the test's output.
    std::mutex logged;
    std::vector<std::string> messages;
    Logger::setSink([&](LogLevel, std::string_view, std::string_view message) {
        std::lock_guard lock(logged);
        messages.emplace_back(message);
    });
    answered.write("not a request\n");
    const bool replied = test::pumpEventsUntil([&] { return answered.canReadLine(); });
    Logger::setSink({});
    ASSERT_TRUE(replied);
    EXPECT_TRUE(answered.readLine().contains("Failed to read helper request"));
    // The helper ends with the first connection open, as it does on a signal.
    listener.reset();
    EXPECT_TRUE(open.state() == QLocalSocket::UnconnectedState || open.waitForDisconnected(1000));
}

TEST(WindowHelperPeerCredentials, OnlyTheSameUserPasses) {
    QTemporaryDir dir;
    ::chmod(dir.path().toStdString().c_str(), 0777);
    const std::string path = dir.path().toStdString() + "/peer";
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::chmod(path.c_str(), 0777);
    ASSERT_EQ(::listen(listener, 4), 0);

    const int own = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::connect(own, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const int ownAccepted = ::accept(listener, nullptr, nullptr);
    EXPECT_TRUE(windowHelperPeerIsSameUser(ownAccepted));
    ::close(ownAccepted);
    ::close(own);
    // Not a socket at all.
    EXPECT_FALSE(windowHelperPeerIsSameUser(-1));

    if (::geteuid() == 0) {
        std::thread stranger([&] { connectAsAnotherUser(path, false); });
        const int strangerAccepted = ::accept(listener, nullptr, nullptr);
        EXPECT_FALSE(windowHelperPeerIsSameUser(strangerAccepted));
        ::close(strangerAccepted);
        stranger.join();
    }
    ::close(listener);
}

}  // namespace helper_on_x11_tests
}  // namespace vexelo
