#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11KeyboardFocus.h"
#include "tests/Capture/XvfbServer.h"

namespace vexelo {

void PrintTo(const X11WindowRect& r, std::ostream* out) {
    *out << r.width << "x" << r.height << "+" << r.x << "+" << r.y;
}
void PrintTo(const X11StackedWindow& w, std::ostream* out) {
    PrintTo(w.rect, out);
    *out << (w.isOwn ? " own" : " other");
}

}  // namespace vexelo

namespace vexelo::x11_keyboard_focus_tests {

constexpr std::uint32_t otherPid = 1;

// A window manager's frame as the managers build it, on a bare server: a frame at the root, the
// client `depth` levels below it (openbox puts it straight inside, icewm inside a container),
// decoration windows beside it, and the marks a manager leaves.
class FakeFrame {
public:
    struct Shape {
        int depth = 1;
        std::uint32_t clientPid = 0;
        // WM_STATE on the client; else only the root's _NET_CLIENT_LIST tells it.
        bool clientMarked = true;
        // The manager's own pid on its frame, as some managers set.
        std::optional<std::uint32_t> framePid;
    };

    FakeFrame(X11Connection& x, int left, int top, const Shape& shape) : m_x(x) {
        xcb_connection_t* c = x.connection();
        frame = window(x.root(), left, top, 300, 200);
        if (shape.framePid) setCardinal(frame, "_NET_WM_PID", *shape.framePid);
        // A title bar beside the client, a level down, as the managers' decorations are.
        window(frame, 0, 0, 300, 20);
        xcb_window_t parent = frame;
        for (int level = 1; level < shape.depth; ++level) parent = window(parent, 0, 20, 300, 180);
        client = window(parent, 0, shape.depth == 1 ? 20 : 0, 300, 180);
        if (shape.clientPid) setCardinal(client, "_NET_WM_PID", shape.clientPid);
        if (shape.clientMarked) setCardinal(client, "WM_STATE", 1, "WM_STATE");
        xcb_flush(c);
    }
    ~FakeFrame() {
        xcb_destroy_window(m_x.connection(), frame);
        xcb_flush(m_x.connection());
    }

    xcb_window_t frame = 0;
    xcb_window_t client = 0;

private:
    xcb_window_t window(xcb_window_t parent, int x, int y, int width, int height) {
        xcb_connection_t* c = m_x.connection();
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, parent, std::int16_t(x), std::int16_t(y),
                          std::uint16_t(width), std::uint16_t(height), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c, w);
        return w;
    }
    void setCardinal(xcb_window_t w, const std::string& name, std::uint32_t value,
                     const std::string& type = "CARDINAL") {
        xcb_change_property(m_x.connection(), XCB_PROP_MODE_REPLACE, w, m_x.atom(name),
                            type == "CARDINAL" ? XCB_ATOM_CARDINAL : m_x.atom(type), 32, 1, &value);
    }

    X11Connection& m_x;
};

void listClients(X11Connection& x, const std::vector<xcb_window_t>& clients) {
    xcb_change_property(x.connection(), XCB_PROP_MODE_REPLACE, x.root(), x.atom("_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, std::uint32_t(clients.size()), clients.data());
}

void settle(X11Connection& x) {
    xcb_flush(x.connection());
    std::free(
        xcb_get_input_focus_reply(x.connection(), xcb_get_input_focus(x.connection()), nullptr));
}

// Whichever way a manager nests and marks its clients, a window of this process is its own, its
// frame and all, and the focus on it is on its own window; another process's is not.
TEST(X11KeyboardFocus, OwnWindowsAreFoundAtAnyDepthBelowTheirFrames) {
    test::XvfbServer* server = test::sharedXvfbServer();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    const auto x = X11Connection::open(server->display());
    ASSERT_TRUE(x);
    x->internAtoms({"_NET_WM_PID", "WM_STATE", "_NET_CLIENT_LIST"});
    const auto pid = std::uint32_t(::getpid());

    struct Row {
        const char* name;
        FakeFrame::Shape shape;
        // The root lists the clients, as a manager that keeps _NET_CLIENT_LIST does.
        bool listed;
        bool own;
    };
    const Row rows[] = {
        {"client in the frame, marked", {1, pid, true, {}}, false, true},
        {"client in a container, marked", {2, pid, true, {}}, false, true},
        {"client three levels down, marked", {3, pid, true, {}}, false, true},
        {"client in a container, listed", {2, pid, false, {}}, true, true},
        {"the manager's pid on the frame, the client listed", {2, pid, true, otherPid}, true, true},
        {"another process's client in a container", {2, otherPid, true, {}}, true, false},
        {"another process's, not listed", {2, otherPid, true, {}}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakeFrame frame(*x, 100, 150, row.shape);
        if (row.listed) listClients(*x, {frame.client});
        xcb_set_input_focus(x->connection(), XCB_INPUT_FOCUS_POINTER_ROOT, frame.client,
                            XCB_CURRENT_TIME);
        settle(*x);
        const auto focus = x11KeyboardFocus(*x, pid);
        xcb_delete_property(x->connection(), x->root(), x->atom("_NET_CLIENT_LIST"));
        ASSERT_TRUE(focus);
        const X11WindowRect frameRect{100, 150, 300, 200};
        EXPECT_EQ(focus->ownWindows,
                  row.own ? std::vector<X11WindowRect>{frameRect} : std::vector<X11WindowRect>{});
        EXPECT_EQ(focus->windows, (std::vector<X11StackedWindow>{{frameRect, row.own}}));
        EXPECT_EQ(focus->focusedWindow, frameRect);
        EXPECT_EQ(focus->focusedIsOwn, row.own);
    }
}

// The screen's windows come bottom of the stack first, a window of the process's own and one
// that is not, wherever they overlap; an unmapped window is none of them.
TEST(X11KeyboardFocus, TheWindowsAreListedInTheirStackingOrder) {
    test::XvfbServer* server = test::sharedXvfbServer();
    if (!server) GTEST_SKIP() << "Xvfb does not start here";
    const auto x = X11Connection::open(server->display());
    ASSERT_TRUE(x);
    const auto pid = std::uint32_t(::getpid());
    FakeFrame own(*x, 0, 0, {2, pid, true, {}});
    FakeFrame other(*x, 200, 100, {1, otherPid, true, {}});
    FakeFrame hidden(*x, 600, 400, {1, pid, true, {}});
    xcb_unmap_window(x->connection(), hidden.frame);
    settle(*x);
    auto focus = x11KeyboardFocus(*x, pid);
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->windows, (std::vector<X11StackedWindow>{{{0, 0, 300, 200}, true},
                                                             {{200, 100, 300, 200}, false}}));

    const std::uint32_t above = XCB_STACK_MODE_ABOVE;
    xcb_configure_window(x->connection(), own.frame, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    settle(*x);
    focus = x11KeyboardFocus(*x, pid);
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->windows, (std::vector<X11StackedWindow>{{{200, 100, 300, 200}, false},
                                                             {{0, 0, 300, 200}, true}}));
}

}  // namespace vexelo::x11_keyboard_focus_tests
