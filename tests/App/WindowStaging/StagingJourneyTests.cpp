// An agent's staging requests from the request bus to the window helper on a private X server with
// a window manager (Xvfb and openbox), against Qt windows of another process and a terminal: the
// windows end side by side where the answer says, as the X server reports them; a layout that
// fails part-way leaves the windows where they were, however often; a terminal is sized in whole
// character cells, for a preset and inside a layout's slot, and a window that takes no input focus
// is staged all the same.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QLocalSocket>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>

#include "RecordingWindowTestSupport.h"
#include "ServerProcess.h"
#include "Vexelo/App/WindowStaging/RecordingWindowStaging.h"
#include "Vexelo/Capture/Sources/WindowResizeHelperClient.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo {
namespace staging_journey_tests {

using namespace std::chrono_literals;

// Walks PATH one entry at a time and stops at the first directory holding an executable of that
// name. With "/usr/bin:/bin" (13 characters) the entries are cut at 0 to 8 and 9 to 13; start then
// becomes 14 and ends the loop. Without a PATH, those same two directories are searched.
bool programOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/bin:/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        // find gives npos for the last entry, so the minimum turns that into the end of the
        // string.
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (::access((dirs.substr(start, end - start) + "/" + program).c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// Started with DISPLAY set and Qt on X; it ends with this process. Its first line of output is
// returned through `firstLine` when asked.
pid_t startOnDisplay(const std::vector<std::string>& argv, const std::string& display,
                     std::string* firstLine = nullptr) {
    // The pipe exists only when a first line is wanted. Both ends close on exec, so the started
    // program keeps just the copy that dup2 puts on its standard output, as dup2 does not carry
    // the flag over.
    int fds[2] = {-1, -1};
    if (firstLine && ::pipe2(fds, O_CLOEXEC) != 0) return -1;
    // execv takes a null-terminated array of plain pointers and does not search PATH, so the first
    // element has to be a full path. The pointers lead into the strings of argv, which must stay
    // unchanged until the call.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // putenv keeps the pointer it is given instead of copying the text, so the entry is a named
    // string that outlives the call.
    const std::string displayEntry = "DISPLAY=" + display;
    const int devNull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    // Read before the fork, because in the child getpid would give the child's own number.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    // The child never gets past this block: either execv replaces it or _exit ends it with 127.
    // Returning instead would run the rest of the tests a second time in the copy.
    if (pid == 0) {
        test::endWithParent(parent);
        ::dup2(firstLine ? fds[1] : devNull, 1);
        ::dup2(devNull, 2);
        ::putenv(const_cast<char*>(displayEntry.c_str()));
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(devNull);
    // The parent gives up its write end first. While it held one, a child that died without
    // printing a newline would never cause an end of file here, and the loop would run to its
    // deadline.
    if (firstLine) {
        ::close(fds[1]);
        // Ten seconds for the whole line. The poll wakes at least every 200 ms so that the
        // deadline is looked at even when the child stays silent.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        char c = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd readable{fds[0], POLLIN, 0};
            if (::poll(&readable, 1, 200) <= 0) continue;
            // Reads byte by byte up to the newline, which is not stored. End of file or an error
            // also ends the loop, leaving whatever came so far, possibly an empty string.
            if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
            *firstLine += c;
        }
        ::close(fds[0]);
    }
    return pid;
}

// The X server, window manager, connection and helper folder are set up once and shared by the
// tests of the suite, while each test opens its own windows and ends them in TearDown. The checks
// read positions over the suite's own X connection, independently of what the staging answers
// claim.
class StagingJourney : public ::testing::Test {
protected:
    // Each step that fails returns early and leaves `ready` false, which makes SetUp skip the
    // tests instead of failing them. Whatever was started by then stays in the static members for
    // TearDownTestSuite.
    static void SetUpTestSuite() {
        test::recordingWindowApplication();
        if (!test::XvfbServer::isInstalled() || !programOnPath("openbox")) return;
        server = test::XvfbServer::start(1920, 1080).release();
        if (!server) return;
        windowManager = startOnDisplay({"/usr/bin/openbox"}, server->display());
        x = X11Connection::open(server->display()).release();
        // Ready once it announces the window it checks with and has read its configuration.
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // A null connection must be ruled out before x11WorkArea, which dereferences it. The same
        // pair of conditions after the loop tells a window manager that came up from a wait that
        // ran out.
        while (x && std::chrono::steady_clock::now() < deadline && x11WorkArea().empty())
            std::this_thread::sleep_for(50ms);
        if (!x || x11WorkArea().empty()) return;
        std::this_thread::sleep_for(300ms);
        // DISPLAY is changed only after the server and window manager have answered, so a skipped
        // suite leaves the environment as it found it.
        if (const char* old = std::getenv("DISPLAY")) savedDisplay = old;
        ::setenv("DISPLAY", server->display().c_str(), 1);
        folder = new QTemporaryDir();
        ready = true;
    }

    // The helper process is not among the pids this suite started, so it is found through its
    // socket: the suite connects to it and asks the kernel which process is at the other end. This
    // has to come before the folder is deleted, since the socket lies in it. If nothing accepts
    // within a second, there is no helper to stop.
    static void TearDownTestSuite() {
        if (folder) {
            QLocalSocket socket;
            socket.connectToServer(folder->path() + "/helper");
            if (socket.waitForConnected(1000)) {
                ucred peer{};
                socklen_t length = sizeof peer;
                if (::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                                 &length) == 0)
                    test::stopServerProcess(peer.pid);
            }
        }
        delete folder;
        folder = nullptr;
        if (!savedDisplay.empty()) ::setenv("DISPLAY", savedDisplay.c_str(), 1);
        // Taken down in reverse of the start: the suite's connection is closed and the window
        // manager stopped while the server they talk to is still running.
        delete x;
        x = nullptr;
        test::stopServerProcess(windowManager);
        delete server;
        server = nullptr;
    }

    // The root window's work area as raw numbers, or an empty list while the property is missing.
    // The suite uses it just as a sign that the window manager is up, so the values themselves are
    // not looked at.
    static std::vector<std::uint32_t> x11WorkArea() {
        const auto value = takeProperty(
            x->connection(), requestProperty(x->connection(), x->root(), x->atom("_NET_WORKAREA")));
        return value ? value->values32() : std::vector<std::uint32_t>{};
    }

    void SetUp() override {
        if (!ready) GTEST_SKIP() << "needs Xvfb and openbox";
    }
    // Runs after a failed assertion too, so windows of one test do not stay on the shared screen
    // for the next. The list starts empty each time because googletest builds a new fixture object
    // per test.
    void TearDown() override {
        for (const pid_t pid : windows) test::stopServerProcess(pid);
    }

    // `option`: "fixed" for a window of one size, "nofocus" for one that declines input focus.
    std::uint32_t openWindow(const std::string& title, int left, int top, int width, int height,
                             const char* option = nullptr) {
        std::vector<std::string> argv = {VEXELO_STAGING_TEST_WINDOW, title,
                                         std::to_string(left),       std::to_string(top),
                                         std::to_string(width),      std::to_string(height)};
        if (option) argv.push_back(option);
        std::string line;
        // The pid is stored before anything is waited for, so TearDown ends the program even if
        // its window never appears.
        windows.push_back(startOnDisplay(argv, server->display(), &line));
        // The test program prints its window number as its first line. If it printed nothing,
        // strtoul gives 0, which is no window in X; the wait below then runs its full ten seconds
        // and 0 is returned.
        const std::uint32_t number = std::uint32_t(std::strtoul(line.c_str(), nullptr, 10));
        waitUntilManaged([&](const X11ClientWindow& c) { return c.window == number; });
        return number;
    }

    // An xterm of 80 by 24 cells; nothing when there is no xterm.
    std::optional<std::uint32_t> openTerminal(const std::string& title, int left, int top) {
        if (!programOnPath("xterm")) return std::nullopt;
        // xterm is not asked for its window number, so its window is recognised by title; each
        // test therefore needs a title of its own. The geometry counts character cells for the
        // size and pixels for the place: 200, 150 gives "80x24+200+150".
        windows.push_back(
            startOnDisplay({"/usr/bin/xterm", "-T", title, "-geometry",
                            "80x24+" + std::to_string(left) + "+" + std::to_string(top)},
                           server->display()));
        return waitUntilManaged([&](const X11ClientWindow& c) { return c.title == title; });
    }

    // Managed once the window manager lists it, shown.
    std::optional<std::uint32_t> waitUntilManaged(
        const std::function<bool(const X11ClientWindow&)>& isIt) {
        // Asks for the client list every 50 ms until a shown window matches, for ten seconds at
        // most, and returns nothing after that. A listing that fails counts as not found yet and
        // is tried again.
        std::optional<std::uint32_t> found;
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!found && std::chrono::steady_clock::now() < deadline) {
            if (const auto clients = x11ClientWindows(*x))
                for (const auto& c : *clients)
                    if (isIt(c) && c.isViewable) found = c.window;
            if (!found) std::this_thread::sleep_for(50ms);
        }
        // Being listed does not mean the window has stopped moving, so it gets a moment to settle
        // before a test records its frame as the starting point.
        std::this_thread::sleep_for(200ms);
        return found;
    }

    // Window numbers from the bottom of the stack to its top, of the given windows only.
    static std::vector<std::uint32_t> stackingOf(std::initializer_list<std::uint32_t> among) {
        // The window manager publishes this list bottom first. Filtering keeps that order, so a
        // test can compare with an exact list whatever other windows are open.
        const auto value = takeProperty(
            x->connection(),
            requestProperty(x->connection(), x->root(), x->atom("_NET_CLIENT_LIST_STACKING")));
        std::vector<std::uint32_t> order;
        for (const std::uint32_t window : value ? value->values32() : std::vector<std::uint32_t>{})
            if (std::find(among.begin(), among.end(), window) != among.end())
                order.push_back(window);
        return order;
    }

    // The client area as the X server has it now, top-left origin.
    static CaptureSourceRect serverFrame(std::uint32_t window) {
        // Asks the server afresh on each call. A window that is gone gives an all-zero frame,
        // which fails the comparisons with a real one.
        const auto client = x11ClientWindow(*x, window);
        if (!client) return {};
        return {double(client->x), double(client->y), double(client->width),
                double(client->height)};
    }

    // The recording window's state, wired to the real X server and the real helper program. The
    // order of the members matters: `state` holds a pointer to `helper`, and members are destroyed
    // last to first, so the state goes before the helper it uses.
    struct Window {
        test::RecordingWindowFixture fixture;
        WindowResizeHelperClient helper;
        std::unique_ptr<RecordingWindowState> state;

        Window() : helper(options()) {
            // Starts from the fixture's environment and replaces two things, the source provider
            // and the window helper; the rest stays as the fixture made it.
            RecordingWindowEnvironment environment = fixture.environment();
            test::useSourceProvider(environment, CaptureSourceProvider::create(
                                                     std::make_shared<X11CaptureSourcePlatform>(
                                                         server->display(), "Vexelo")));
            environment.windowHelper = &helper;
            state = std::make_unique<RecordingWindowState>(std::move(environment));
        }
        // Static because it runs in the initialiser list, before the object is complete. The
        // service name must stay the path TearDownTestSuite connects to, or the helper would not
        // be found and stopped there.
        static WindowResizeHelperClient::Options options() {
            WindowResizeHelperClient::Options options;
            options.serviceName = (folder->path() + "/helper").toStdString();
            options.helperProgram = VEXELO_WINDOW_HELPER_PROGRAM;
            return options;
        }

        // The answer arrives through a callback, so the request is sent first and `settled` then
        // runs the event loop until the callback has filled `answer`.
        VexelRequestOutcome<VexelStageLayoutResult> stage(const VexelStageLayoutPayload& payload) {
            std::optional<VexelRequestOutcome<VexelStageLayoutResult>> answer;
            fixture.menuBarState.requestStageLayout(payload,
                                                    [&](auto outcome) { answer = outcome; });
            return settled(answer);
        }
        VexelRequestOutcome<VexelStageWindowResult> stage(const VexelStageWindowPayload& payload) {
            std::optional<VexelRequestOutcome<VexelStageWindowResult>> answer;
            fixture.menuBarState.requestStageWindow(payload,
                                                    [&](auto outcome) { answer = outcome; });
            return settled(answer);
        }
        template <class Result>
        static VexelRequestOutcome<Result> settled(
            std::optional<VexelRequestOutcome<Result>>& answer) {
            // The 40 seconds lie well above the 8 second timeout that the payloads carry, leaving
            // a request room to report its own timeout. Without an answer the caller gets a failed
            // outcome rather than an empty optional.
            test::pumpEventsUntil([&] { return answer.has_value(); }, 40s);
            if (!answer) return {std::nullopt, std::make_exception_ptr(std::runtime_error("none"))};
            return *answer;
        }
    };

    // Two equal slots in a region of 1200 by 600, so 600 by 600 each, with the first slot on the
    // left. The payload gives no position, and the tests expect the region centred in the screen's
    // free area.
    static VexelStageLayoutPayload sideBySide(std::uint32_t left, std::uint32_t right) {
        VexelStageLayoutPayload payload;
        payload.layout = VexelStageLayout::splitHorizontal;
        payload.width = 1200;
        payload.height = 600;
        VexelStageLayoutSlotPayload first;
        first.windowID = std::to_string(left);
        VexelStageLayoutSlotPayload second;
        second.windowID = std::to_string(right);
        payload.slots = {first, second};
        payload.timeoutSeconds = 8;
        return payload;
    }

    // Raw pointers, so that TearDownTestSuite decides when each is destroyed instead of leaving it
    // to the end of the program.
    static inline test::XvfbServer* server = nullptr;
    static inline pid_t windowManager = -1;
    static inline X11Connection* x = nullptr;
    static inline QTemporaryDir* folder = nullptr;
    static inline std::string savedDisplay;
    static inline bool ready = false;
    std::vector<pid_t> windows;
};

TEST_F(StagingJourney, TwoWindowsEndSideBySideWhereTheAnswerSays) {
    const std::uint32_t editor = openWindow("Journey Editor", 40, 60, 500, 400);
    const std::uint32_t browser = openWindow("Journey Browser", 700, 300, 640, 480);
    Window window;
    const auto outcome = window.stage(sideBySide(editor, browser));
    ASSERT_TRUE(outcome.succeeded()) << vexelRequestErrorMessage(outcome.error);
    const VexelStageLayoutResult& result = outcome.value();

    // Centred in openbox's work area, the whole 1920 x 1080 screen without panels.
    const std::vector<StagingScreen> screens = x11StagingScreens(server->display());
    ASSERT_FALSE(screens.empty());
    const CaptureSourceRect& free = screens.front().visibleFrame;
    // Half the region's width and height back from the centre. For a free area of 1920 by 1080 at
    // 0, 0 this gives left 960 - 600 = 360 and top 540 - 300 = 240, so the slots start at x 360
    // and 960.
    const double left = free.x + free.width / 2 - 600;
    const double top = free.y + free.height / 2 - 300;
    const CaptureSourceRect expected[] = {{left, top, 600, 600}, {left + 600, top, 600, 600}};
    const std::uint32_t staged[] = {editor, browser};
    ASSERT_EQ(result.slots.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(result.slots[i].source.id, std::to_string(staged[i]));
        // The server's frame is compared with the calculated slot first and with the answer
        // afterwards, so an answer that merely repeated the request would not hide a window that
        // landed elsewhere.
        const CaptureSourceRect onServer = serverFrame(staged[i]);
        EXPECT_TRUE(framesMatch(onServer, expected[i]))
            << "slot " << i << " is at " << onServer.x << "," << onServer.y << " " << onServer.width
            << "x" << onServer.height;
        // The answer gives frames as the source listing does: from the top-left, y down.
        const VexelRectPayload listed{onServer.x, onServer.y, onServer.width, onServer.height};
        EXPECT_TRUE(framesMatch(result.slots[i].verifiedGlobalFrame, listed)) << "slot " << i;
    }
    EXPECT_EQ(result.globalRegion, (VexelRectPayload{left, top, 1200, 600}));
}

TEST_F(StagingJourney, ALayoutThatFailsPartWayPutsTheFirstWindowBack) {
    const std::uint32_t editor = openWindow("Movable Editor", 80, 90, 520, 380);
    // A window held at 400 by 300 cannot fill its 600 by 600 slot. It takes the second slot, so
    // the editor is already placed when the layout fails.
    const std::uint32_t fixed = openWindow("Fixed Panel", 900, 200, 400, 300, "fixed");
    const CaptureSourceRect before = serverFrame(editor);
    const CaptureSourceRect fixedBefore = serverFrame(fixed);
    Window window;
    const auto outcome = window.stage(sideBySide(editor, fixed));
    ASSERT_FALSE(outcome.succeeded());
    EXPECT_FALSE(vexelRequestErrorMessage(outcome.error).empty());
    EXPECT_TRUE(framesMatch(serverFrame(editor), before))
        << "the editor is at " << serverFrame(editor).x << "," << serverFrame(editor).y;
    EXPECT_TRUE(framesMatch(serverFrame(fixed), fixedBefore));
}

TEST_F(StagingJourney, FailedStagingsPutATerminalBackExactlyWhereItWas) {
    const auto terminal = openTerminal("Journey Terminal", 200, 150);
    if (!terminal) GTEST_SKIP() << "needs xterm";
    const std::uint32_t fixed = openWindow("Fixed Pane", 1000, 400, 400, 300, "fixed");
    // Taken once, outside the loop. Comparing each round with this first frame makes a small shift
    // per round add up and show, where a fresh reading each time would hide it.
    const CaptureSourceRect before = serverFrame(*terminal);
    Window window;
    // Every layout moves the terminal into its slot and fails on the window of one size; each puts
    // the terminal back to the very point, never a frame border further.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_FALSE(window.stage(sideBySide(*terminal, fixed)).succeeded());
        const CaptureSourceRect now = serverFrame(*terminal);
        // Exact equality instead of framesMatch, as even one pixel of drift has to fail.
        EXPECT_EQ(now, before) << "the terminal is at " << now.x << "," << now.y << " " << now.width
                               << "x" << now.height;
    }
}

TEST_F(StagingJourney, ATerminalIsStagedToTheWholeCellsNearestThePreset) {
    const auto terminal = openTerminal("Preset Terminal", 100, 100);
    if (!terminal) GTEST_SKIP() << "needs xterm";
    // The cells as the terminal states them.
    const auto hints = takeProperty(
        x->connection(), requestProperty(x->connection(), *terminal, XCB_ATOM_WM_NORMAL_HINTS));
    ASSERT_TRUE(hints);
    const auto words = hints->values32();
    // The highest word read below is number 16, so at least 17 are needed.
    ASSERT_GE(words.size(), 17u);
    ASSERT_TRUE(words[0] & (1u << 6)) << "xterm states its resize steps";
    // Words 9 and 10 of the size hints are the width and height of one resize step, words 15 and
    // 16 the base size around the cells. A valid size is the base plus a whole number of steps.
    const int step[] = {int(words[9]), int(words[10])};
    const int base[] = {int(words[15]), int(words[16])};
    // With a step of 1 every width would count as whole cells, and the remainder check would prove
    // nothing.
    ASSERT_GT(step[0], 1);
    Window window;
    VexelStageWindowPayload payload;
    payload.windowID = std::to_string(*terminal);
    payload.preset = "hd720p";
    payload.timeoutSeconds = 8;
    const auto outcome = window.stage(payload);
    ASSERT_TRUE(outcome.succeeded()) << vexelRequestErrorMessage(outcome.error);
    ASSERT_TRUE(outcome.value().resize);
    const VexelWindowResizeSnapshot& resize = *outcome.value().resize;
    const double preset[] = {1280, 720};
    const double requested[] = {resize.requestedWidth, resize.requestedHeight};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "width" : "height");
        // Nearest may mean above or below the preset, hence half a step either way. With a step of
        // 6 and a base of 4, say, 1280 lies between 212 cells (1276) and 213 cells (1282); 1282 is
        // nearer, 2 pixels off and within the 3 allowed.
        EXPECT_EQ((int(requested[side]) - base[side]) % step[side], 0) << requested[side];
        EXPECT_LE(std::abs(requested[side] - preset[side]), step[side] / 2.0) << requested[side];
    }
    // What the answer says is what the server shows.
    EXPECT_TRUE(resize.isExact);
    const CaptureSourceRect shown = serverFrame(*terminal);
    EXPECT_EQ(shown.width, resize.requestedWidth);
    EXPECT_EQ(shown.height, resize.requestedHeight);
    EXPECT_EQ(resize.appliedWidth, shown.width);
    EXPECT_EQ(resize.appliedHeight, shown.height);
}

TEST_F(StagingJourney, ATerminalBesideAWindowTakesTheWholeCellsItsSlotHolds) {
    const auto terminal = openTerminal("Layout Terminal", 120, 140);
    if (!terminal) GTEST_SKIP() << "needs xterm";
    const std::uint32_t other = openWindow("Layout Pane", 1000, 400, 400, 300);
    const auto hints = takeProperty(
        x->connection(), requestProperty(x->connection(), *terminal, XCB_ATOM_WM_NORMAL_HINTS));
    ASSERT_TRUE(hints);
    const auto words = hints->values32();
    ASSERT_GE(words.size(), 17u);
    const int step[] = {int(words[9]), int(words[10])};
    const int base[] = {int(words[15]), int(words[16])};
    ASSERT_GT(step[0], 1);
    Window window;
    const auto outcome = window.stage(sideBySide(*terminal, other));
    ASSERT_TRUE(outcome.succeeded()) << vexelRequestErrorMessage(outcome.error);
    const VexelStageLayoutResult& result = outcome.value();
    ASSERT_EQ(result.slots.size(), 2u);

    // Its slot is the left 600 by 600; it keeps the slot's top-left corner.
    const std::vector<StagingScreen> screens = x11StagingScreens(server->display());
    ASSERT_FALSE(screens.empty());
    const CaptureSourceRect& free = screens.front().visibleFrame;
    const double left = free.x + free.width / 2 - 600;
    const double top = free.y + free.height / 2 - 300;
    const CaptureSourceRect shown = serverFrame(*terminal);
    // The terminal's own width and height are put into the expected frame, so this compares the
    // corner alone; the size is checked below.
    EXPECT_TRUE(framesMatch(shown, {left, top, shown.width, shown.height}))
        << "the terminal is at " << shown.x << "," << shown.y;
    const double shownSize[] = {shown.width, shown.height};
    for (int side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "width" : "height");
        EXPECT_EQ((int(shownSize[side]) - base[side]) % step[side], 0) << shownSize[side];
        EXPECT_LE(shownSize[side], 600);
        // Unlike a preset, a slot is never exceeded: the size is the largest whole number of cells
        // that fits. With a step of 6 and a base of 4, say, 99 cells give 598, and one more would
        // give 604.
        EXPECT_GT(shownSize[side], 600 - step[side]);
    }
    // The answer gives the slot and the frame the terminal reached, as the server shows it.
    EXPECT_EQ(result.slots[0].regionRelativeFrame, (VexelRectPayload{0, 0, 600, 600}));
    EXPECT_EQ(result.slots[0].verifiedGlobalFrame,
              (VexelRectPayload{shown.x, shown.y, shown.width, shown.height}));
    // The neighbour keeps its full slot from left + 600 on; it does not move up to the narrower
    // terminal.
    EXPECT_TRUE(framesMatch(serverFrame(other), {left + 600, top, 600, 600}));
}

TEST_F(StagingJourney, AWindowThatDeclinesTheFocusIsStagedInFront) {
    const std::uint32_t palette = openWindow("Tool Palette", 300, 300, 400, 300, "nofocus");
    const std::uint32_t cover = openWindow("Covering Window", 350, 350, 500, 400);
    // Precondition: the palette starts beneath the window opened after it, which overlaps it.
    // Otherwise the reversed order at the end could be there without any staging.
    ASSERT_EQ(stackingOf({palette, cover}), (std::vector<std::uint32_t>{palette, cover}));
    Window window;
    // No preset is set here, so the request is about bringing the window forward.
    VexelStageWindowPayload payload;
    payload.windowID = std::to_string(palette);
    payload.timeoutSeconds = 8;
    const auto outcome = window.stage(payload);
    ASSERT_TRUE(outcome.succeeded()) << vexelRequestErrorMessage(outcome.error);
    EXPECT_EQ(outcome.value().source.id, std::to_string(palette));
    EXPECT_EQ(stackingOf({palette, cover}), (std::vector<std::uint32_t>{cover, palette}));
    // It never took the focus.
    const auto active =
        takeProperty(x->connection(),
                     requestProperty(x->connection(), x->root(), x->atom("_NET_ACTIVE_WINDOW")));
    EXPECT_NE(active ? active->values32() : std::vector<std::uint32_t>{},
              (std::vector<std::uint32_t>{palette}));
}

TEST_F(StagingJourney, AWindowRowResizesItsWindowAndSaysHow) {
    const std::uint32_t number = openWindow("Row Window", 120, 140, 700, 500);
    const std::uint32_t other = openWindow("Other Row", 900, 500, 300, 200);
    Window window;
    RecordingWindowState& state = *window.state;
    bool listed = false;
    // The rows work on listed items, so the provider has to list both windows first. The refresh
    // reports back through a callback, which the event loop has to deliver.
    state.sourceProvider().refresh(false, [&] { listed = true; });
    ASSERT_TRUE(test::pumpEventsUntil([&] { return listed; }, 10s));
    const auto item = state.sourceProvider().sourceItem(CaptureSourceType::window(number));
    const auto otherItem = state.sourceProvider().sourceItem(CaptureSourceType::window(other));
    ASSERT_TRUE(item && otherItem);

    state.resizeWindowToPreset(*item, WindowResizePreset::hd720p);
    // One resize at a time: the second row is not touched while the first works.
    state.resizeWindowToPreset(*otherItem, WindowResizePreset::square1080p);
    // Gives a copy of the row's state, or nothing for a window without one. That absence is how
    // the test sees that the second request was not taken up.
    const auto rowOf = [&](std::uint32_t n) -> std::optional<WindowResizeRowState> {
        const auto it = state.windowResizeStates().find(CaptureSourceType::window(n));
        if (it == state.windowResizeStates().end()) return std::nullopt;
        return it->second;
    };
    // Checked before any events are pumped, so the first resize is still under way and its working
    // message can be seen.
    ASSERT_TRUE(rowOf(number));
    EXPECT_EQ(rowOf(number)->message, "Resizing to 720p…");
    EXPECT_FALSE(rowOf(other));
    ASSERT_TRUE(test::pumpEventsUntil(
        [&] { return rowOf(number)->kind != WindowResizeRowStateKind::working; }, 20s));
    EXPECT_EQ(rowOf(number)->kind, WindowResizeRowStateKind::success) << rowOf(number)->message;
    EXPECT_EQ(rowOf(number)->message, "Resized to 1280 × 720.");
    // The resized window has become the selected source, and its frame has to be the new one from
    // the server, not the 700 by 500 it was listed with when the resize began.
    ASSERT_TRUE(state.selectedSource());
    EXPECT_EQ(state.selectedSource()->id, CaptureSourceType::window(number));
    EXPECT_TRUE(framesMatch(state.selectedSource()->frame, serverFrame(number)));
    EXPECT_EQ(serverFrame(number).width, 1280);
}

}  // namespace staging_journey_tests
}  // namespace vexelo
