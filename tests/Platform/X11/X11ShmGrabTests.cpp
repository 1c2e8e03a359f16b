#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11ShmGrab.h"
#include "tests/Capture/XvfbServer.h"

namespace vexelo {
namespace x11_shm_grab_tests {

constexpr std::uint32_t white = 0xffffff;
constexpr std::uint32_t red = 0xff0000;

void syncWithServer(xcb_connection_t* c) {
    X11Reply<xcb_get_input_focus_reply_t>(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

xcb_window_t makeWindow(X11Connection& x, int left, int top, int width, int height,
                        std::uint32_t background, std::uint32_t events,
                        xcb_window_t parent = XCB_NONE) {
    xcb_connection_t* c = x.connection();
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t values[] = {background, 1, events};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent ? parent : x.root(),
                      std::int16_t(left), std::int16_t(top), std::uint16_t(width),
                      std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      x.screen().root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(c, window);
    return window;
}

enum class PaintedIn { window, child };

// A client of its own connection that paints its white window black wherever it is exposed,
// `delay` after each exposure, as a busy application answers late; or paints a child window
// that fills it, as a toolkit's drawing area or a terminal's text area does.
class SlowPainter {
public:
    SlowPainter(const std::string& display, PaintedIn paintedIn, std::chrono::milliseconds delay)
        : m_connection(X11Connection::open(display)), m_delay(delay) {
        xcb_connection_t* c = m_connection->connection();
        const bool inChild = paintedIn == PaintedIn::child;
        m_window =
            makeWindow(*m_connection, 0, 0, 200, 100, white, inChild ? 0 : XCB_EVENT_MASK_EXPOSURE);
        m_painted = inChild ? makeWindow(*m_connection, 0, 0, 200, 100, white,
                                         XCB_EVENT_MASK_EXPOSURE, m_window)
                            : m_window;
        m_gc = xcb_generate_id(c);
        const std::uint32_t black = 0;
        xcb_create_gc(c, m_gc, m_painted, XCB_GC_FOREGROUND, &black);
        xcb_flush(c);
        m_thread = std::thread([this] { run(); });
    }
    ~SlowPainter() {
        const std::uint64_t one = 1;
        (void)!::write(m_stop, &one, sizeof one);
        m_thread.join();
        ::close(m_stop);
        xcb_destroy_window(m_connection->connection(), m_window);
        syncWithServer(m_connection->connection());
    }

    xcb_window_t window() const { return m_window; }
    // Waits until it has answered this many exposures.
    bool waitForPaints(int count) {
        std::unique_lock lock(m_mutex);
        return m_paintedOnce.wait_for(lock, std::chrono::seconds(10),
                                      [&] { return m_paints >= count; });
    }

private:
    void run() {
        xcb_connection_t* c = m_connection->connection();
        pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {m_stop, POLLIN, 0}};
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                if ((event->response_type & 0x7f) == XCB_EXPOSE) {
                    const auto* expose = reinterpret_cast<xcb_expose_event_t*>(event);
                    std::this_thread::sleep_for(m_delay);
                    const xcb_rectangle_t area{std::int16_t(expose->x), std::int16_t(expose->y),
                                               expose->width, expose->height};
                    xcb_poly_fill_rectangle(c, m_painted, m_gc, 1, &area);
                    syncWithServer(c);
                    {
                        std::lock_guard lock(m_mutex);
                        ++m_paints;
                    }
                    m_paintedOnce.notify_all();
                }
                std::free(event);
            }
            if (::poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) || xcb_connection_has_error(c))
                return;
        }
    }

    std::unique_ptr<X11Connection> m_connection;
    std::chrono::milliseconds m_delay;
    xcb_window_t m_window = XCB_NONE;
    xcb_window_t m_painted = XCB_NONE;
    xcb_gcontext_t m_gc = XCB_NONE;
    int m_stop = ::eventfd(0, EFD_CLOEXEC);
    std::mutex m_mutex;
    std::condition_variable m_paintedOnce;
    int m_paints = 0;
    std::thread m_thread;
};

std::uint32_t pixelAt(const X11ShmSegment& segment, int x, int y) {
    const std::uint8_t* p = segment.data() + std::size_t(y) * segment.bytesPerRow() + x * 4;
    return std::uint32_t(p[2]) << 16 | std::uint32_t(p[1]) << 8 | p[0];
}

// A window half covered by another when its capture begins: the covered half was never drawn
// into the window's own pixmap, and its client paints it only some time after the redirection
// exposes it. The first picture shows what the client paints there, not its background or the
// window that covered it.
TEST(X11ShmGrab, AFollowedWindowsFirstPictureWaitsForTheCoveredPartToBePainted) {
    if (!test::XvfbServer::isInstalled()) GTEST_SKIP() << "Xvfb is not installed";
    auto server = test::XvfbServer::start();
    ASSERT_TRUE(server);
    auto x = X11Connection::open(server->display());
    ASSERT_TRUE(x);
    for (PaintedIn paintedIn : {PaintedIn::window, PaintedIn::child}) {
        SCOPED_TRACE(paintedIn == PaintedIn::window ? "painted in the window"
                                                    : "painted in a child");
        SlowPainter painter(server->display(), paintedIn, std::chrono::milliseconds(150));
        ASSERT_TRUE(painter.waitForPaints(1)) << "the window's first exposure";
        const xcb_window_t cover = makeWindow(*x, 0, 0, 100, 100, red, 0);
        syncWithServer(x->connection());

        auto grabber = X11ShmGrabber::open(server->display());
        ASSERT_TRUE(grabber);
        auto segment = grabber->createSegment(std::size_t(200) * 100 * 4);
        ASSERT_TRUE(segment);
        grabber->followWindow(painter.window(), std::chrono::seconds(5));
        ASSERT_TRUE(grabber->grabWindow(*segment, painter.window()));
        ASSERT_EQ(segment->width(), 200);
        EXPECT_EQ(pixelAt(*segment, 150, 50), 0u) << "the part that was on screen";
        EXPECT_EQ(pixelAt(*segment, 50, 50), 0u) << "the covered part, painted by its client";
        EXPECT_EQ(pixelAt(*segment, 0, 0), 0u);
        EXPECT_EQ(pixelAt(*segment, 99, 99), 0u);

        // Following it again changes nothing and waits for nothing; a window followed while
        // nothing covers it has nothing to wait for either.
        grabber->followWindow(painter.window(), std::chrono::seconds(5));
        xcb_destroy_window(x->connection(), cover);
        syncWithServer(x->connection());
        grabber->releaseWindow();
        grabber->followWindow(painter.window(), std::chrono::seconds(5));
        ASSERT_TRUE(grabber->grabWindow(*segment, painter.window()));
        EXPECT_EQ(pixelAt(*segment, 50, 50), 0u);
    }
}

}  // namespace x11_shm_grab_tests
}  // namespace vexelo
