/*
 * Shows pictures in a child window from memory that this process and the X server both map. A
 * piece goes from take to its user, then to put, and comes back into circulation once its user has
 * dropped it and nativeEventFilter has counted a completion event for every put. m_mutex guards
 * the list of pieces, because take may run on another thread than the event loop. The window
 * starts unmapped and 1 × 1 pixel large, so place and setShown have to be called before anything
 * is seen.
 */
#include "Vexelo/Platform/X11/X11SharedFrames.h"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>

#include <QByteArray>
#include <QCoreApplication>
#include <algorithm>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// Whether `window` holds its pixels as 32-bit BGRX words in memory order.
bool windowTakesBgrx(xcb_connection_t* c, xcb_window_t window) {
    // Both requests go out before either reply is awaited, so the two cost one round trip.
    const auto geometryCookie = xcb_get_geometry(c, window);
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    X11Reply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, geometryCookie, nullptr));
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, nullptr));
    // A depth-32 window would take the composed alpha as the pixel's own.
    if (!geometry || !attributes || geometry->depth != 24) return false;
    const xcb_setup_t* setup = xcb_get_setup(c);
    if (setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST) return false;
    bool fourBytes = false;
    // The depth says nothing about the storage: depth 24 may also be packed in 3 bytes a pixel,
    // which would not match the four-byte rows that put sends.
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f))
        if (f.data->depth == 24) fourBytes = f.data->bits_per_pixel == 32;
    if (!fourBytes) return false;
    // A visual is known here only by its id, so the setup's lists are searched for it. With these
    // masks a pixel is the word 0x00RRGGBB, which least significant byte first lies in memory as
    // BB GG RR 00.
    for (auto s = xcb_setup_roots_iterator(setup); s.rem; xcb_screen_next(&s))
        for (auto d = xcb_screen_allowed_depths_iterator(s.data); d.rem; xcb_depth_next(&d))
            for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
                if (v.data->visual_id == attributes->visual)
                    return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR &&
                           v.data->red_mask == 0xff0000 && v.data->green_mask == 0xff00 &&
                           v.data->blue_mask == 0xff;
    return false;
}

}  // namespace

std::unique_ptr<X11SharedFrames> X11SharedFrames::open(xcb_connection_t* c, xcb_window_t parent,
                                                       int maximumBuffers) {
    // The application object is needed because the completion events come in through its native
    // event filter; without them no piece would ever become free again after a put.
    if (!c || !parent || maximumBuffers < 1 || !QCoreApplication::instance()) return nullptr;
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present) return nullptr;
    X11Reply<xcb_shm_query_version_reply_t> version(
        xcb_shm_query_version_reply(c, xcb_shm_query_version(c), nullptr));
    // Version 1.1 is turned away, 1.2 and 2.0 pass: attaching a segment by file descriptor came
    // with 1.2.
    if (!version || (version->major_version == 1 && version->minor_version < 2)) return nullptr;
    if (!windowTakesBgrx(c, parent)) return nullptr;
    // The server assigns event numbers to extensions when it runs, so the completion event's
    // number is worked out here and kept for the filter. No return without the object follows, so
    // the destructor finds both the window and the graphics context created.
    std::unique_ptr<X11SharedFrames> frames(new X11SharedFrames(
        c, maximumBuffers, std::uint8_t(shm->first_event + XCB_SHM_COMPLETION)));
    const xcb_window_t window = xcb_generate_id(c);
    // No background: what lies beneath shows until the first put, never a cleared area.
    const std::uint32_t attributes[] = {XCB_BACK_PIXMAP_NONE, XCB_EVENT_MASK_EXPOSURE};
    // Depth and visual are copied from the parent, so what windowTakesBgrx found for the parent
    // holds for this window too.
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, parent, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                      XCB_CW_BACK_PIXMAP | XCB_CW_EVENT_MASK, attributes);
    frames->m_window = window;
    // An empty input shape: presses, moves and crossings go to the window beneath as if this
    // one were not there. Without the extension the events it does not select still reach it.
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        X11Reply<xcb_xfixes_query_version_reply_t> xfixesVersion(xcb_xfixes_query_version_reply(
            c, xcb_xfixes_query_version(c, XCB_XFIXES_MAJOR_VERSION, XCB_XFIXES_MINOR_VERSION),
            nullptr));
        // Regions and window shapes came with XFixes 2, and the server expects the version query
        // before other requests of the extension.
        if (xfixesVersion && xfixesVersion->major_version >= 2) {
            const xcb_xfixes_region_t empty = xcb_generate_id(c);
            xcb_xfixes_create_region(c, empty, 0, nullptr);
            xcb_xfixes_set_window_shape_region(c, window, XCB_SHAPE_SK_INPUT, 0, 0, empty);
            // The server handles requests in order, so the shape is already set when the region
            // goes.
            xcb_xfixes_destroy_region(c, empty);
        }
    }
    frames->m_gc = xcb_generate_id(c);
    const std::uint32_t noExposures = 0;
    // With graphics exposures off, copies through this context do not add GraphicsExpose or
    // NoExpose events to the queue.
    xcb_create_gc(c, frames->m_gc, window, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    xcb_flush(c);
    QCoreApplication::instance()->installNativeEventFilter(frames.get());
    return frames;
}

X11SharedFrames::X11SharedFrames(xcb_connection_t* connection, int maximumBuffers,
                                 std::uint8_t completionEvent)
    : m_connection(connection),
      m_maximumBuffers(maximumBuffers),
      m_completionEvent(completionEvent) {}

X11SharedFrames::~X11SharedFrames() {
    // The filter goes first, so that no event reaches an object whose pieces are being let go. The
    // application may already have been destroyed by then.
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
    std::lock_guard lock(m_mutex);
    // The server reads a put before it detaches: pieces still held stay valid memory of ours.
    for (Piece& piece : m_pieces) forget(piece);
    xcb_free_gc(m_connection, m_gc);
    xcb_destroy_window(m_connection, m_window);
    xcb_flush(m_connection);
}

void X11SharedFrames::place(int x, int y, int width, int height) {
    // The values must stand in the order of the mask's bits. X refuses a window of zero width or
    // height, so a size of 0 × 0 is sent as 1 × 1.
    const std::uint32_t values[] = {std::uint32_t(x), std::uint32_t(y),
                                    std::uint32_t(std::max(width, 1)),
                                    std::uint32_t(std::max(height, 1)), XCB_STACK_MODE_ABOVE};
    xcb_configure_window(m_connection, m_window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         values);
    xcb_flush(m_connection);
}

void X11SharedFrames::setShown(bool shown) {
    if (shown)
        xcb_map_window(m_connection, m_window);
    else
        xcb_unmap_window(m_connection, m_window);
    xcb_flush(m_connection);
}

// A piece has either an open file (before its first put) or an attached segment (after it), and
// this undoes whichever it has. The pixels stay mapped until the last shared_ptr to them goes. The
// caller holds m_mutex, and resetting both fields makes a second call do nothing.
void X11SharedFrames::forget(Piece& piece) {
    if (piece.segment) xcb_shm_detach(m_connection, piece.segment);
    if (piece.file >= 0) ::close(piece.file);
    piece.segment = 0;
    piece.file = -1;
}

std::shared_ptr<std::uint8_t[]> X11SharedFrames::take(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    std::lock_guard lock(m_mutex);
    // A use count of 1 means that only the list holds the memory. It cannot rise meanwhile: a new
    // reference comes either from this method, which holds the lock, or from copying one that
    // would already be counted.
    for (Piece& piece : m_pieces)
        if (piece.bytes == bytes && piece.putsInFlight == 0 && piece.memory.use_count() == 1)
            return piece.memory;
    // With a maximum of 3 and all three pieces of the wanted size busy, the result is null and the
    // caller has to do without. If one of the three is idle and of another size, it is dropped and
    // replaced.
    if (int(m_pieces.size()) >= m_maximumBuffers) {
        // Pieces of an earlier size (the picture was resized) make room once idle.
        const auto idle = std::find_if(m_pieces.begin(), m_pieces.end(), [&](const Piece& p) {
            return p.bytes != bytes && p.putsInFlight == 0 && p.memory.use_count() == 1;
        });
        if (idle == m_pieces.end()) return nullptr;
        // A Piece has no destructor that closes its file or detaches its segment, so this has to
        // come before the erase.
        forget(*idle);
        m_pieces.erase(idle);
    }
    const int file = ::memfd_create("vexelo-preview-frame", MFD_CLOEXEC);
    if (file < 0) return nullptr;
    // Paged in at once: the composer writes every byte of a frame.
    void* mapped =
        ::ftruncate(file, off_t(bytes)) == 0
            ? ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_POPULATE, file, 0)
            : MAP_FAILED;
    // A failed ftruncate ends here as well as a failed mmap. Nothing has been added to the list
    // yet, so closing the file undoes everything.
    if (mapped == MAP_FAILED) {
        ::close(file);
        return nullptr;
    }
    Piece piece;
    // The deleter carries the length, which munmap needs, and does not touch this object: a user
    // may drop the memory after the object is gone.
    piece.memory =
        std::shared_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(mapped),
                                        [bytes](std::uint8_t* pixels) { ::munmap(pixels, bytes); });
    piece.bytes = bytes;
    piece.file = file;
    m_pieces.push_back(piece);
    // The caller's copy raises the use count above 1, which keeps the piece out of circulation
    // until that copy and its own copies are dropped.
    return piece.memory;
}

bool X11SharedFrames::holds(const std::uint8_t* pixels) const {
    std::lock_guard lock(m_mutex);
    // Only the address of the first byte matches; a pointer into the middle of a piece does not.
    return std::any_of(m_pieces.begin(), m_pieces.end(),
                       [&](const Piece& piece) { return piece.memory.get() == pixels; });
}

bool X11SharedFrames::put(const std::uint8_t* pixels, std::size_t bytesPerRow, int rows, int x,
                          int y, int width, int height, int left, int top) {
    std::lock_guard lock(m_mutex);
    const auto piece = std::find_if(m_pieces.begin(), m_pieces.end(),
                                    [&](const Piece& p) { return p.memory.get() == pixels; });
    // The rectangle must lie inside the picture and the picture inside the piece. Rows of 7680
    // bytes are 1920 pixels wide, so x = 1900 with a width of 30 ends at 1930 and is refused; 1080
    // such rows need a piece of at least 8,294,400 bytes.
    if (piece == m_pieces.end() || bytesPerRow % 4 != 0 || width <= 0 || height <= 0 || x < 0 ||
        y < 0 || x + width > int(bytesPerRow / 4) || y + height > rows ||
        bytesPerRow * std::size_t(rows) > piece->bytes)
        return false;
    // The segment is attached at the first put and reused by later ones. It is attached here
    // rather than in take, which may run on any thread and sends nothing itself except the detach
    // of a piece it replaces. The 1 in the attach request makes the memory read-only for the
    // server.
    if (!piece->segment) {
        piece->segment = xcb_generate_id(m_connection);
        // The connection closes the file once it has passed it on.
        xcb_shm_attach_fd(m_connection, piece->segment, piece->file, 1);
        // Without this, forget would close a descriptor number that the connection closes itself
        // and that may by then belong to another file.
        piece->file = -1;
    }
    // Depth 24 at 32 bits a pixel: the server takes rows of total_width × 4 bytes.
    xcb_shm_put_image(m_connection, m_window, m_gc, std::uint16_t(bytesPerRow / 4),
                      std::uint16_t(rows), std::uint16_t(x), std::uint16_t(y), std::uint16_t(width),
                      std::uint16_t(height), std::int16_t(left), std::int16_t(top), 24,
                      XCB_IMAGE_FORMAT_Z_PIXMAP, 1, piece->segment, 0);
    // The put asked for a completion event. Two puts of one piece count 2, and take passes it over
    // until both events have come.
    ++piece->putsInFlight;
    return true;
}

void X11SharedFrames::flush() {
    xcb_flush(m_connection);
}

void X11SharedFrames::releaseIdle() {
    std::lock_guard lock(m_mutex);
    for (Piece& piece : m_pieces)
        if (piece.putsInFlight == 0 && piece.memory.use_count() == 1) forget(piece);
    std::erase_if(m_pieces, [](const Piece& piece) {
        return piece.putsInFlight == 0 && piece.memory.use_count() == 1;
    });
    xcb_flush(m_connection);
}

int X11SharedFrames::putsInFlight() const {
    std::lock_guard lock(m_mutex);
    int count = 0;
    for (const Piece& piece : m_pieces) count += piece.putsInFlight;
    return count;
}

bool X11SharedFrames::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (eventType != "xcb_generic_event_t" || !message) return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events that a client sent with SendEvent; the mask removes it before the
    // type is compared. Returning true keeps an event from Qt, so exposures of other windows must
    // return false.
    if ((event->response_type & 0x7f) == XCB_EXPOSE) {
        const auto* expose = static_cast<const xcb_expose_event_t*>(message);
        if (expose->window != m_window) return false;
        // The last of a series asks once for the whole window.
        if (expose->count == 0 && exposed) exposed();
        return true;
    }
    if ((event->response_type & 0x7f) != m_completionEvent) return false;
    const auto* done = static_cast<const xcb_shm_completion_event_t*>(message);
    std::lock_guard lock(m_mutex);
    // Pieces never put have segment 0 and are skipped. A completion for a segment that is not in
    // the list is passed on, as it may belong to another user of the same connection.
    for (Piece& piece : m_pieces)
        if (piece.segment && piece.segment == done->shmseg) {
            piece.putsInFlight = std::max(0, piece.putsInFlight - 1);
            return true;
        }
    return false;
}

}  // namespace vexelo
