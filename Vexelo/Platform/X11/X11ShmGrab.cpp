/*
 * Reads the pixels of the root window or of a single window into System V shared memory that the X
 * server writes directly. A grabber owns its connection, and createSegment makes memory that both
 * sides attach; segments must be destroyed before their grabber, because their destructor uses its
 * connection. For windows the grabber keeps one redirection and one named pixmap at a time, which
 * redirect, grabWindow and releaseWindow share. followWindow is the patient way to change windows:
 * it waits for the client to repaint, whereas grabWindow redirects an unfamiliar window and reads
 * it at once.
 */
#include "Vexelo/Platform/X11/X11ShmGrab.h"

#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/composite.h>
#include <xcb/damage.h>
#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// Toolkits draw into child windows (a terminal's text area, say): the exposures that ask the
// client to paint go to those. The window and its descendants, breadth first, up to a bound.
std::vector<xcb_window_t> windowAndDescendants(xcb_connection_t* c, xcb_window_t window) {
    constexpr std::size_t mostWindows = 256;
    std::vector<xcb_window_t> windows{window};
    // The list grows while it is walked, so it is indexed: push_back may move the elements and
    // break iterators. Each window visited costs a round trip, which the bound keeps in check.
    for (std::size_t next = 0; next < windows.size() && windows.size() < mostWindows; ++next) {
        X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, windows[next]), nullptr));
        // A window may be destroyed during the walk; its query then fails and it simply adds no
        // children.
        if (!tree) continue;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        const int count = xcb_query_tree_children_length(tree.get());
        for (int i = 0; i < count && windows.size() < mostWindows; ++i)
            windows.push_back(children[i]);
    }
    return windows;
}

}  // namespace

X11ShmSegment::~X11ShmSegment() {
    // Both fields are set only after the server has attached the segment, so one that
    // createSegment gives up halfway sends no detach.
    if (m_connection && m_segment) {
        xcb_shm_detach(m_connection->connection(), m_segment);
        xcb_flush(m_connection->connection());
    }
    if (m_data) ::shmdt(m_data);
}

std::unique_ptr<X11ShmGrabber> X11ShmGrabber::open(const std::string& displayName) {
    auto connection = X11Connection::open(displayName);
    if (!connection) return nullptr;
    xcb_connection_t* c = connection->connection();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return nullptr;
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), &error));
    std::free(error);
    // Any version will do, since segments are attached by their System V id and not by file
    // descriptor.
    if (!version) return nullptr;
    std::unique_ptr<X11ShmGrabber> grabber(new X11ShmGrabber());
    grabber->m_connection = std::move(connection);
    return grabber;
}

X11ShmGrabber::~X11ShmGrabber() {
    // The connection is a member and is destroyed after this body, so the requests can still be
    // sent.
    releaseWindow();
}

int X11ShmGrabber::screenWidth() const {
    return m_connection->screen().width_in_pixels;
}

int X11ShmGrabber::screenHeight() const {
    return m_connection->screen().height_in_pixels;
}

std::unique_ptr<X11ShmSegment> X11ShmGrabber::createSegment(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    std::unique_ptr<X11ShmSegment> segment(new X11ShmSegment());
    // IPC_PRIVATE makes a new segment every time, and mode 0600 limits it to the same user.
    segment->m_id = ::shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (segment->m_id < 0) return nullptr;
    void* data = ::shmat(segment->m_id, nullptr, 0);
    // shmat reports failure as -1, not as null. Nobody is attached yet, so the segment has to be
    // removed by hand or it would outlive the process.
    if (data == reinterpret_cast<void*>(-1)) {
        ::shmctl(segment->m_id, IPC_RMID, nullptr);
        return nullptr;
    }
    segment->m_data = static_cast<std::uint8_t*>(data);
    segment->m_capacity = bytes;
    xcb_connection_t* c = m_connection->connection();
    const std::uint32_t id = xcb_generate_id(c);
    // The checked request waits until the server has attached the segment or refused, as one that
    // cannot reach this machine's memory does. Only then may the id be marked for removal. The
    // final 0 lets the server write.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, id, std::uint32_t(segment->m_id), 0));
    // Once both sides are attached the segment goes away with the last of them.
    ::shmctl(segment->m_id, IPC_RMID, nullptr);
    // The destructor of the segment still detaches this process, which was its last user, and so
    // frees the memory.
    if (error) {
        std::free(error);
        return nullptr;
    }
    segment->m_connection = m_connection.get();
    segment->m_segment = id;
    return segment;
}

namespace {

bool shmGetImage(X11Connection& x, X11ShmSegment& segment, std::uint32_t segmentID,
                 xcb_drawable_t drawable, int left, int top, int width, int height) {
    // The server writes rows of width × 4 bytes without gaps, so 1920 × 1080 needs 8,294,400
    // bytes. The first factor is widened so that the product is not computed as int.
    if (width <= 0 || height <= 0 || std::size_t(width) * height * 4 > segment.capacity())
        return false;
    xcb_connection_t* c = x.connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_shm_get_image_reply_t> reply(xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, drawable, std::int16_t(left), std::int16_t(top), std::uint16_t(width),
                          std::uint16_t(height), ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segmentID, 0),
        &error));
    std::free(error);
    // 24- and 32-bit depths are stored as 32 bits a pixel by every server in use.
    return reply && (reply->depth == 24 || reply->depth == 32);
}

}  // namespace

bool X11ShmGrabber::grabRootArea(X11ShmSegment& segment, int left, int top, int width, int height) {
    // The server answers a request for an area outside the root with an error, so it is not sent:
    // on a screen 1920 wide, left 1900 with width 100 reaches 2000 and is refused.
    if (left < 0 || top < 0 || left + width > screenWidth() || top + height > screenHeight())
        return false;
    if (!shmGetImage(*m_connection, segment, segment.m_segment, m_connection->root(), left, top,
                     width, height))
        return false;
    // The size is recorded only after a successful grab.
    segment.m_width = width;
    segment.m_height = height;
    return true;
}

std::optional<X11ShmGrabber::WindowGeometry> X11ShmGrabber::windowGeometry(std::uint32_t window) {
    xcb_connection_t* c = m_connection->connection();
    xcb_generic_error_t* error = nullptr;
    // The three requests travel together and cost one round trip. Each reply is collected even
    // when an earlier one failed, so none is left waiting in the connection.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto geometryCookie = xcb_get_geometry(c, window);
    // A window's own geometry is relative to its parent, which a window manager's frame often is,
    // so its origin is translated to root coordinates.
    const auto positionCookie = xcb_translate_coordinates(c, window, m_connection->root(), 0, 0);
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, &error));
    std::free(error);
    error = nullptr;
    X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, &error));
    std::free(error);
    error = nullptr;
    X11Reply<xcb_translate_coordinates_reply_t> position(
        xcb_translate_coordinates_reply(c, positionCookie, &error));
    std::free(error);
    // Viewable means that the window and all its ancestors are mapped; a minimized window usually
    // is not and gives no geometry.
    if (!attributes || !geometry || !position || attributes->map_state != XCB_MAP_STATE_VIEWABLE ||
        geometry->width == 0 || geometry->height == 0)
        return std::nullopt;
    return WindowGeometry{position->dst_x, position->dst_y, geometry->width, geometry->height};
}

// Makes `window` the one redirected window. The result is the sequence number of the redirect
// request when this connection did it, and 0 when Composite is missing or too old or the request
// was refused.
unsigned X11ShmGrabber::redirect(std::uint32_t window) {
    releaseWindow();
    xcb_connection_t* c = m_connection->connection();
    const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
    if (!composite || !composite->present) return 0;
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_composite_query_version_reply_t> version(
        xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 4), &error));
    std::free(error);
    // Naming a window's pixmap, which grabWindow relies on, came with Composite 0.2.
    if (!version || (version->major_version == 0 && version->minor_version < 2)) return 0;
    // Refused when another client redirects the window; its pixmap is there anyway.
    const xcb_void_cookie_t cookie =
        xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    error = xcb_request_check(c, cookie);
    // Remembered so that releaseWindow undoes only a redirection of this connection.
    m_redirectedHere = error == nullptr;
    std::free(error);
    // Recorded even after a refusal, so that grabWindow goes on to name the pixmap and does not
    // redirect again at every grab. Without Composite it stays 0.
    m_redirectedWindow = window;
    return m_redirectedHere ? cookie.sequence : 0;
}

// Redirects `window` and waits, at most for `limit`, until the client has painted it afresh, so
// that the next grab does not catch a half-drawn picture.
void X11ShmGrabber::followWindow(std::uint32_t window, std::chrono::milliseconds limit) {
    if (window == m_redirectedWindow) return;
    xcb_connection_t* c = m_connection->connection();
    const xcb_query_extension_reply_t* damageExtension = xcb_get_extension_data(c, &xcb_damage_id);
    bool watches = damageExtension && damageExtension->present;
    if (watches) {
        // The reply's content does not matter, but the Damage extension wants the client's version
        // before its other requests.
        X11Reply<xcb_damage_query_version_reply_t> version(
            xcb_damage_query_version_reply(c, xcb_damage_query_version(c, 1, 1), nullptr));
        watches = version != nullptr;
    }
    // Without Damage there is no telling when the client has painted, so the redirection is made
    // without waiting.
    if (!watches) {
        redirect(window);
        return;
    }
    // This connection's own selection on the window: its client's stays as it is.
    const std::vector<xcb_window_t> watched = windowAndDescendants(c, window);
    const std::uint32_t exposures = XCB_EVENT_MASK_EXPOSURE;
    for (xcb_window_t each : watched)
        xcb_change_window_attributes(c, each, XCB_CW_EVENT_MASK, &exposures);
    const xcb_damage_damage_t damage = xcb_generate_id(c);
    // At the raw level every drawing is reported, with no need to subtract damage before the next
    // report. It is created before the redirection so that no painting goes unnoticed.
    xcb_damage_create(c, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    const unsigned redirectSequence = redirect(window);

    // The redirection's exposures and the server's own painting of the window's background
    // are stamped with the redirect's sequence number (what the window held before, with an
    // earlier one); the client's painting, which answers the exposures and reaches the server
    // after the check's round trip, with a later one.
    using Clock = std::chrono::steady_clock;
    // Drawing often comes in several bursts; a pause of this length after the last one counts as
    // finished.
    constexpr auto settle = std::chrono::milliseconds(30);
    const auto deadline = Clock::now() + limit;
    bool exposed = false;
    std::optional<Clock::time_point> lastPaint;
    const std::uint8_t damageNotify = damageExtension->first_event + XCB_DAMAGE_NOTIFY;
    // Events carry only 16 bits of the sequence number, so the signed difference decides what is
    // later: after a redirect at 65535, an event at 2 gives 3 and counts, while one at 65530 gives
    // -5 and does not. Errors of unchecked requests arrive in the same queue with type 0, match
    // neither case and are freed.
    const auto take = [&](xcb_generic_event_t* event) {
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_EXPOSE &&
            std::find(watched.begin(), watched.end(),
                      reinterpret_cast<xcb_expose_event_t*>(event)->window) != watched.end())
            exposed = true;
        else if (type == damageNotify &&
                 reinterpret_cast<xcb_damage_notify_event_t*>(event)->damage == damage &&
                 std::int16_t(std::uint16_t(event->sequence - redirectSequence)) > 0)
            lastPaint = Clock::now();
        std::free(event);
    };
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) take(event);
    const int fd = xcb_get_file_descriptor(c);
    // The exposures reach the queue before the reply that redirect waits for, so they have been
    // seen by now. If there were none, or the redirect was refused, no repaint is expected and the
    // wait is skipped.
    while (redirectSequence && exposed && !xcb_connection_has_error(c)) {
        // Painted once the client has drawn and then been quiet for a moment.
        const auto until = lastPaint ? std::min(deadline, *lastPaint + settle) : deadline;
        const auto now = Clock::now();
        if (now >= until) break;
        pollfd readable{fd, POLLIN, 0};
        // Rounded up, because a remainder of 0.4 ms cut to 0 would make poll return at once and
        // the loop spin.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
        ::poll(&readable, 1, int(wait.count()));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) take(event);
    }
    xcb_damage_destroy(c, damage);
    // An empty mask ends this connection's selection only. The reply to the request after it comes
    // behind all events sent earlier, so the last loop finds them already queued.
    const std::uint32_t none = 0;
    for (xcb_window_t each : watched)
        xcb_change_window_attributes(c, each, XCB_CW_EVENT_MASK, &none);
    // What came meanwhile is dropped rather than left to pile up in the queue.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(c)) std::free(event);
}

bool X11ShmGrabber::grabWindow(X11ShmSegment& segment, std::uint32_t window) {
    const auto geometry = windowGeometry(window);
    // Stored before the test, so a window that cannot be seen also clears the geometry of the
    // previous grab.
    m_grabbedWindowGeometry = geometry;
    if (!geometry) return false;
    xcb_connection_t* c = m_connection->connection();
    if (window != m_redirectedWindow) redirect(window);
    // A window that grew from 800 × 600 to 1024 × 768 is named anew; the old name would still give
    // the old pixmap. Without Composite the first condition fails and no pixmap is named.
    if (m_redirectedWindow == window && (!m_windowPixmap || m_pixmapWidth != geometry->width ||
                                         m_pixmapHeight != geometry->height)) {
        // A resized window has a new pixmap.
        if (m_windowPixmap) xcb_free_pixmap(c, m_windowPixmap);
        m_windowPixmap = xcb_generate_id(c);
        xcb_generic_error_t* error = xcb_request_check(
            c, xcb_composite_name_window_pixmap_checked(c, window, m_windowPixmap));
        // With the name back at 0, the next grab tries again even though the size is recorded
        // below.
        if (error) {
            std::free(error);
            m_windowPixmap = 0;
        }
        m_pixmapWidth = geometry->width;
        m_pixmapHeight = geometry->height;
    }
    bool grabbed = false;
    // The pixmap holds the whole window, including parts that are covered or off the screen. The
    // other branch reads the window itself, so one at x = -10 gives no picture there.
    if (m_windowPixmap) {
        grabbed = shmGetImage(*m_connection, segment, segment.m_segment, m_windowPixmap, 0, 0,
                              geometry->width, geometry->height);
    } else if (geometry->x >= 0 && geometry->y >= 0 &&
               geometry->x + geometry->width <= screenWidth() &&
               geometry->y + geometry->height <= screenHeight()) {
        // Without Composite only what of the window lies on the screen can be read.
        grabbed = shmGetImage(*m_connection, segment, segment.m_segment, window, 0, 0,
                              geometry->width, geometry->height);
    }
    if (!grabbed) return false;
    segment.m_width = geometry->width;
    segment.m_height = geometry->height;
    return true;
}

std::optional<X11ShmGrabber::PointerLocation> X11ShmGrabber::pointerLocation() {
    xcb_connection_t* c = m_connection->connection();
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(c, xcb_query_pointer(c, m_connection->root()), &error));
    std::free(error);
    // On a display with several screens the pointer may be on another one, where its coordinates
    // would not refer to this root.
    if (!pointer || !pointer->same_screen) return std::nullopt;
    return PointerLocation{pointer->root_x, pointer->root_y};
}

void X11ShmGrabber::releaseWindow() {
    if (!m_connection) return;
    xcb_connection_t* c = m_connection->connection();
    // This drops only our name for the pixmap; the server keeps the pixmap itself as long as the
    // window uses it.
    if (m_windowPixmap) xcb_free_pixmap(c, m_windowPixmap);
    if (m_redirectedWindow && m_redirectedHere)
        xcb_composite_unredirect_window(c, m_redirectedWindow, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
    xcb_flush(c);
    // Cleared so that a second call, from redirect or the destructor, frees and unredirects
    // nothing twice.
    m_windowPixmap = 0;
    m_redirectedWindow = 0;
    m_redirectedHere = false;
    m_pixmapWidth = m_pixmapHeight = 0;
}

}  // namespace vexelo
