// The trackers and the context collector on a real X server (a private Xvfb), driven with
// xdotool, and windows made here with the properties a window manager and clients would set.

#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xfixes.h>

#include <cstring>
#include <fstream>

#include "Vexelo/Capture/ContextCollector.h"
#include "Vexelo/Capture/CursorTracker.h"
#include "Vexelo/Capture/KeyboardTracker.h"
#include "Vexelo/Capture/QtCaptureRunLoop.h"
#include "Vexelo/Capture/ScrollTracker.h"
#include "Vexelo/Capture/X11InputEventTapProvider.h"
#include "Vexelo/Capture/X11PointerMonitorPlatform.h"
#include "Vexelo/Capture/X11WorkspacePlatform.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11PointerState.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

using test::pumpEventsUntil;
using test::XvfbServer;

// No X server listens there.
constexpr const char* unreachableDisplay = ":4093";

std::string ownProcessName() {
    std::ifstream comm("/proc/self/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

// Windows as clients and a window manager would leave them.
class TestWindows {
public:
    explicit TestWindows(const std::string& display) : m_x(X11Connection::open(display)) {}

    xcb_connection_t* c() const { return m_x->connection(); }

    xcb_window_t create(int x, int y, int width, int height, std::uint32_t cursor = XCB_NONE) {
        const xcb_window_t window = xcb_generate_id(c());
        const std::uint32_t values[] = {cursor};
        xcb_create_window(c(), XCB_COPY_FROM_PARENT, window, m_x->root(), x, y, width, height, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          cursor == XCB_NONE ? 0 : XCB_CW_CURSOR,
                          cursor == XCB_NONE ? nullptr : values);
        return window;
    }

    void setText(xcb_window_t window, const std::string& property, const std::string& type,
                 const std::string& text) {
        xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, m_x->atom(property),
                            m_x->atom(type), 8, text.size(), text.data());
    }
    void setCardinals(xcb_window_t window, const std::string& property, const std::string& type,
                      const std::vector<std::uint32_t>& values) {
        xcb_change_property(c(), XCB_PROP_MODE_REPLACE, window, m_x->atom(property),
                            m_x->atom(type), 32, values.size(), values.data());
    }
    void setAtoms(xcb_window_t window, const std::string& property,
                  const std::vector<std::string>& names) {
        std::vector<std::uint32_t> atoms;
        for (const auto& name : names) atoms.push_back(m_x->atom(name));
        setCardinals(window, property, "ATOM", atoms);
    }

    // A client window with the class, name and process id an application sets.
    xcb_window_t client(const std::string& instance, const std::string& className,
                        const std::optional<std::string>& netName, std::uint32_t pid) {
        const xcb_window_t window = create(10, 10, 100, 80);
        setText(window, "WM_CLASS", "STRING", instance + '\0' + className + '\0');
        if (netName) setText(window, "_NET_WM_NAME", "UTF8_STRING", *netName);
        setCardinals(window, "_NET_WM_PID", "CARDINAL", {pid});
        return window;
    }

    void map(xcb_window_t window) { xcb_map_window(c(), window); }
    void unmap(xcb_window_t window) { xcb_unmap_window(c(), window); }

    // What a window manager does when the user picks a window.
    void activate(xcb_window_t window) {
        const std::uint32_t above[] = {XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c(), window, XCB_CONFIG_WINDOW_STACK_MODE, above);
        setCardinals(m_x->root(), "_NET_ACTIVE_WINDOW", "WINDOW", {window});
        sync();
    }

    void setRoot(const std::string& property, const std::string& type,
                 const std::vector<std::uint32_t>& values) {
        setCardinals(m_x->root(), property, type, values);
    }

    // A pointer image from the server's cursor font, named as cursor themes name it.
    std::uint32_t namedCursor(std::uint16_t glyph, const std::string& name) {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_xfixes_query_version_reply(c(), xcb_xfixes_query_version(c(), 4, 0), &error));
        std::free(error);
        const xcb_font_t font = xcb_generate_id(c());
        xcb_open_font(c(), font, std::strlen("cursor"), "cursor");
        const xcb_cursor_t cursor = xcb_generate_id(c());
        xcb_create_glyph_cursor(c(), cursor, font, font, glyph, glyph + 1, 0, 0, 0, 0xffff, 0xffff,
                                0xffff);
        xcb_xfixes_set_cursor_name(c(), cursor, name.size(), name.data());
        return cursor;
    }

    void sync() {
        xcb_generic_error_t* error = nullptr;
        std::free(xcb_get_input_focus_reply(c(), xcb_get_input_focus(c()), &error));
        std::free(error);
    }

private:
    std::unique_ptr<X11Connection> m_x;
};

class X11CaptureTests : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        test::ensureQtCoreApplication();
        if (XvfbServer::isInstalled()) server = XvfbServer::start().release();
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        if (!XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_NE(server, nullptr) << "Xvfb did not start";
    }

    const std::string& display() const { return server->display(); }
    void xdotool(const std::string& arguments) const {
        ASSERT_EQ(server->xdotool(arguments), 0) << arguments;
    }
    static CanvasPoint screenPoint(double x, double y) { return {x, XvfbServer::height - y}; }

    static XvfbServer* server;
};

XvfbServer* X11CaptureTests::server = nullptr;

TEST_F(X11CaptureTests, PointerMovesAndLeftAndRightClicks) {
    xdotool("mousemove 10 10");
    QtCaptureRunLoop runLoop;
    X11PointerMonitorPlatform platform(display());
    CursorTracker tracker(runLoop, platform);
    tracker.start();
    EXPECT_EQ(tracker.position(), screenPoint(10, 10));
    ASSERT_TRUE(tracker.mouseMoveMonitor() && tracker.mouseDownMonitor() &&
                tracker.mouseUpMonitor());

    // Device motion, not a warp: warping the pointer is no movement, as on the platform.
    xdotool("mousemove_relative 290 190");
    const auto pointer = X11PointerState::open(display());
    const auto location = pointer->location();
    ASSERT_TRUE(location);
    const CanvasPoint moved = screenPoint(location->x, location->y);
    ASSERT_NE(moved, screenPoint(10, 10));
    ASSERT_TRUE(pumpEventsUntil([&] { return tracker.position() == moved; }));
    EXPECT_TRUE(tracker.lastActivityTime());
    EXPECT_EQ(tracker.interpolatedSample(runLoop.hostTime()).position, moved);

    xdotool("click 1");
    ASSERT_TRUE(pumpEventsUntil(
        [&] { return tracker.clickHistory().size() == 1 && !tracker.isClicking(); }));
    EXPECT_EQ(tracker.lastClickPosition(), moved);
    EXPECT_TRUE(tracker.latestClick(runLoop.hostTime()));
    EXPECT_GT(tracker.clickAnimationProgress(), 0.0f);

    // The middle button and the wheel are no clicks; the right button is.
    xdotool("click 2 click 4 click 3");
    ASSERT_TRUE(pumpEventsUntil(
        [&] { return tracker.clickHistory().size() >= 2 && !tracker.isClicking(); }));
    EXPECT_EQ(tracker.clickHistory().size(), 2u);

    tracker.stop();
    EXPECT_TRUE(tracker.sampleHistory().empty());
    EXPECT_FALSE(tracker.mouseMoveMonitor());
}

TEST_F(X11CaptureTests, PointerShapeFollowsTheWindowUnderIt) {
    TestWindows windows(display());
    const xcb_window_t textArea = windows.create(0, 0, 200, 200, windows.namedCursor(152, "xterm"));
    windows.map(textArea);
    windows.sync();
    xdotool("mousemove 600 600");

    QtCaptureRunLoop runLoop;
    X11PointerMonitorPlatform platform(display());
    CursorTracker tracker(runLoop, platform);
    tracker.start();
    EXPECT_EQ(tracker.currentKind(), SyntheticCursorKind::arrow);

    xdotool("mousemove 50 50");
    ASSERT_TRUE(
        pumpEventsUntil([&] { return tracker.currentKind() == SyntheticCursorKind::ibeam; }));
    EXPECT_EQ(tracker.sampleHistory().back().kind, SyntheticCursorKind::ibeam);

    xdotool("mousemove 700 700");
    ASSERT_TRUE(
        pumpEventsUntil([&] { return tracker.currentKind() == SyntheticCursorKind::arrow; }));
}

TEST_F(X11CaptureTests, ShortcutsCarryTheirModifiersAndText) {
    QtCaptureRunLoop runLoop;
    X11InputEventTapProvider taps(display());
    KeyboardTracker tracker(runLoop, taps);
    ASSERT_TRUE(tracker.startCapture());
    const auto captured = [&] { return tracker.capturedEvents().size(); };

    xdotool("key ctrl+c");
    ASSERT_TRUE(pumpEventsUntil([&] { return captured() == 1; }));
    const KeyEvent copy = tracker.capturedEvents().back();
    EXPECT_EQ(copy.keyCode, 0x08);
    EXPECT_EQ(copy.characters, "c");
    EXPECT_EQ(copy.modifiers, keyModifierControl);
    EXPECT_EQ(tracker.currentCombo(), "\u2303C");
    EXPECT_TRUE(tracker.isTyping());

    // A modifier pressed alone records nothing: the next key is the second event.
    xdotool("key shift key super key x");
    ASSERT_TRUE(pumpEventsUntil([&] { return captured() >= 2; }));
    EXPECT_EQ(captured(), 2u);
    EXPECT_EQ(tracker.capturedEvents().back().keyCode, 0x07);
    EXPECT_EQ(tracker.capturedEvents().back().modifiers, 0u);

    struct Case {
        const char* keys;
        std::uint16_t keyCode;
        std::optional<std::string> characters;
        std::uint64_t modifiers;
    };
    const Case cases[] = {
        {"shift+a", 0x00, "A", keyModifierShift},
        {"alt+f", 0x03, "f", keyModifierOption},
        {"super+k", 0x28, "k", keyModifierCommand},
        {"ctrl+shift+1", 0x12, "!", keyModifierControl | keyModifierShift},
        {"Return", 0x24, "\r", 0},
        {"Left", 0x7B, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto before = captured();
        xdotool(std::string("key ") + c.keys);
        ASSERT_TRUE(pumpEventsUntil([&] { return captured() == before + 1; })) << c.keys;
        const KeyEvent& event = tracker.capturedEvents().back();
        EXPECT_EQ(event.keyCode, c.keyCode) << c.keys;
        EXPECT_EQ(event.characters, c.characters) << c.keys;
        EXPECT_EQ(event.modifiers, c.modifiers) << c.keys;
        EXPECT_FALSE(event.isModifierOnly) << c.keys;
    }

    tracker.stopCapture();
    EXPECT_FALSE(tracker.isCapturing());
    EXPECT_FALSE(tracker.hasEventTap());
    EXPECT_EQ(captured(), 2u + std::size(cases));
}

TEST_F(X11CaptureTests, TypedTextKeepsItsCaseAndKeys) {
    QtCaptureRunLoop runLoop;
    X11InputEventTapProvider taps(display());
    KeyboardTracker tracker(runLoop, taps);
    ASSERT_TRUE(tracker.startCapture());

    xdotool("type 'Hi!'");
    ASSERT_TRUE(pumpEventsUntil([&] { return tracker.capturedEvents().size() == 3; }));
    const auto& events = tracker.capturedEvents();
    EXPECT_EQ(events[0].characters, "H");
    EXPECT_EQ(events[0].keyCode, 0x04);
    EXPECT_EQ(events[0].modifiers & keyModifierShift, keyModifierShift);
    EXPECT_EQ(events[1].characters, "i");
    EXPECT_EQ(events[1].modifiers, 0u);
    EXPECT_EQ(events[2].characters, "!");
    EXPECT_EQ(events[2].keyCode, 0x12);
    // Shift is no shortcut.
    EXPECT_FALSE(tracker.currentCombo());
}

TEST_F(X11CaptureTests, WheelButtonsAreLineScrolls) {
    QtCaptureRunLoop runLoop;
    X11InputEventTapProvider taps(display());
    ScrollTracker tracker(runLoop, taps);
    ASSERT_TRUE(tracker.startCapture());

    xdotool("click 1 click 4 click 5 click 6 click 7");
    ASSERT_TRUE(pumpEventsUntil([&] { return tracker.capturedEvents().size() >= 4; }));
    ASSERT_EQ(tracker.capturedEvents().size(), 4u);
    const struct { std::int64_t x, y; } expected[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (std::size_t i = 0; i < 4; ++i) {
        const ScrollEvent& event = tracker.capturedEvents()[i];
        EXPECT_EQ(event.deltaXLines, expected[i].x) << i;
        EXPECT_EQ(event.deltaYLines, expected[i].y) << i;
        EXPECT_EQ(event.deltaXPoints, expected[i].x * 10.0) << i;
        EXPECT_EQ(event.deltaYPoints, expected[i].y * 10.0) << i;
        EXPECT_FALSE(event.isContinuous);
        EXPECT_EQ(event.phaseRaw, 0);
        EXPECT_EQ(event.momentumPhaseRaw, 0);
    }
    EXPECT_EQ(tracker.lastScrollTime(), tracker.capturedEvents().back().timestamp);
}

TEST_F(X11CaptureTests, FrontWindowChangesWithoutAWindowManager) {
    TestWindows windows(display());
    const auto pid = static_cast<std::uint32_t>(getpid());
    const xcb_window_t editor = windows.client("code", "Code", "main.cpp \u2014 vexelo", pid);
    const xcb_window_t terminal =
        windows.client("gnome-terminal-server", "Gnome-terminal", std::nullopt, pid);
    windows.setText(terminal, "WM_NAME", "STRING", "caf\xe9");  // Latin-1
    windows.map(editor);
    windows.map(terminal);
    windows.sync();

    X11WorkspacePlatform workspace(display());
    const ContextCollector collector(workspace);
    EXPECT_EQ(collector.currentContext(), (ContextInfo{std::nullopt, "", "other", std::nullopt}));

    const std::string processName = ownProcessName();
    windows.activate(editor);
    EXPECT_EQ(collector.currentContext(),
              (ContextInfo{"Code", processName, "ide", "main.cpp \u2014 vexelo"}));

    windows.activate(terminal);
    EXPECT_EQ(collector.currentContext(),
              (ContextInfo{"Gnome-terminal", processName, "terminal", "caf\u00e9"}));

    // The front window of the process is what names it, whichever window is active.
    windows.unmap(terminal);
    windows.sync();
    EXPECT_EQ(collector.currentContext().windowTitle, "main.cpp \u2014 vexelo");
}

TEST_F(X11CaptureTests, WindowManagerStackingSkipsDocksHiddenAndDesktopWindows) {
    TestWindows windows(display());
    const auto pid = static_cast<std::uint32_t>(getpid());
    const xcb_window_t back = windows.client("code", "Code", "back", pid);
    const xcb_window_t front = windows.client("code", "Code", "front", pid);
    const xcb_window_t dock = windows.client("code", "Code", "dock", pid);
    windows.setAtoms(dock, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DOCK"});
    const xcb_window_t hidden = windows.client("code", "Code", "hidden", pid);
    windows.setAtoms(hidden, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    const xcb_window_t desktop = windows.client("code", "Code", "desktop", pid);
    windows.setAtoms(desktop, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_DESKTOP"});
    for (const auto w : {back, front, dock, hidden, desktop}) windows.map(w);
    windows.setRoot("_NET_CLIENT_LIST_STACKING", "WINDOW", {desktop, back, front, dock, hidden});
    windows.setRoot("_NET_ACTIVE_WINDOW", "WINDOW", {back});
    windows.sync();

    X11WorkspacePlatform workspace(display());
    const ContextCollector collector(workspace);
    EXPECT_EQ(collector.currentContext().windowTitle, "front");

    const auto list = workspace.onScreenWindowList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);  // dock, front, back
    EXPECT_EQ((*list)[0].name, "dock");
    EXPECT_NE((*list)[0].layer, 0);
    EXPECT_EQ((*list)[2].name, "back");
}

TEST(X11CaptureRefusalTests, NoReachableDisplayMeansNoListenAccessNoMonitorsAndNoContext) {
    test::ensureQtCoreApplication();
    QtCaptureRunLoop runLoop;
    X11InputEventTapProvider taps(unreachableDisplay);
    KeyboardTracker keyboard(runLoop, taps);
    EXPECT_FALSE(keyboard.startCapture());
    EXPECT_FALSE(keyboard.isCapturing());
    ScrollTracker scroll(runLoop, taps);
    EXPECT_FALSE(scroll.startCapture());

    X11PointerMonitorPlatform pointer(unreachableDisplay);
    CursorTracker cursor(runLoop, pointer);
    cursor.start();
    EXPECT_FALSE(cursor.mouseMoveMonitor());
    EXPECT_EQ(cursor.currentKind(), SyntheticCursorKind::arrow);
    EXPECT_TRUE(cursor.kindPollTimer());
    cursor.stop();

    X11WorkspacePlatform workspace(unreachableDisplay);
    EXPECT_EQ(ContextCollector(workspace).currentContext(),
              (ContextInfo{std::nullopt, "", "other", std::nullopt}));
    EXPECT_FALSE(workspace.onScreenWindowList());
}

}  // namespace
}  // namespace vexelo
