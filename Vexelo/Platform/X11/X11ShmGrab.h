#pragma once

// Pictures of the screen into shared memory (MIT-SHM): the X server writes the pixels straight
// into a segment this process maps, so a grab costs the server's copy and nothing more. A
// window is read from its Composite pixmap, so it stays whole wherever it moves and whatever
// covers it. Use one grabber on one thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace vexelo {

class X11Connection;

// One shared segment holding a picture of up to its capacity; 32 bits a pixel, bytes B, G, R, x.
class X11ShmSegment {
public:
    ~X11ShmSegment();
    X11ShmSegment(const X11ShmSegment&) = delete;
    X11ShmSegment& operator=(const X11ShmSegment&) = delete;

    const std::uint8_t* data() const { return m_data; }
    std::size_t capacity() const { return m_capacity; }
    // The last grab's size; rows are width × 4 bytes.
    int width() const { return m_width; }
    int height() const { return m_height; }
    int bytesPerRow() const { return m_width * 4; }

private:
    friend class X11ShmGrabber;
    X11ShmSegment() = default;
    X11Connection* m_connection = nullptr;
    std::uint32_t m_segment = 0;
    int m_id = -1;
    std::uint8_t* m_data = nullptr;
    std::size_t m_capacity = 0;
    int m_width = 0;
    int m_height = 0;
};

class X11ShmGrabber {
public:
    // Nothing when the display cannot be reached or has no MIT-SHM.
    static std::unique_ptr<X11ShmGrabber> open(const std::string& displayName = {});
    ~X11ShmGrabber();
    X11ShmGrabber(const X11ShmGrabber&) = delete;
    X11ShmGrabber& operator=(const X11ShmGrabber&) = delete;

    X11Connection& connection() { return *m_connection; }
    int screenWidth() const;
    int screenHeight() const;

    // A segment for pictures of up to `bytes`; nothing when the server refuses it.
    std::unique_ptr<X11ShmSegment> createSegment(std::size_t bytes);

    // Reads the area (root coordinates) into `segment`. The area must lie on the screen; the
    // pointer is never in the picture. False when the server refuses.
    bool grabRootArea(X11ShmSegment& segment, int left, int top, int width, int height);

    struct WindowGeometry {
        int x = 0;  // root coordinates of the window's top-left corner
        int y = 0;
        int width = 0;
        int height = 0;
    };
    // The window's place and size now; nothing when it is gone or not viewable.
    std::optional<WindowGeometry> windowGeometry(std::uint32_t window);
    // Reads the window's own pixels (redirected through Composite while it is followed) into
    // `segment`; false when it is gone, not viewable or larger than the segment.
    bool grabWindow(X11ShmSegment& segment, std::uint32_t window);
    // Starts following `window` as grabWindow does, and then, when the redirection exposed
    // parts of it that other windows covered (never drawn into its own pixmap, so showing its
    // background), waits up to `limit` for its client to paint them: pictures taken after this
    // show the window as its client draws it.
    void followWindow(std::uint32_t window, std::chrono::milliseconds limit);
    // Ends the redirection of the window followed so far.
    void releaseWindow();
    // Where the last grabWindow found its window.
    const std::optional<WindowGeometry>& grabbedWindowGeometry() const {
        return m_grabbedWindowGeometry;
    }

    // Where the pointer is now, root coordinates; nothing when it is on another screen or the
    // server does not answer. One round trip.
    struct PointerLocation {
        int x = 0;
        int y = 0;
    };
    std::optional<PointerLocation> pointerLocation();

private:
    X11ShmGrabber() = default;
    // The sequence number of the redirect request; 0 when the window is not redirected here.
    unsigned redirect(std::uint32_t window);
    std::unique_ptr<X11Connection> m_connection;
    std::uint32_t m_redirectedWindow = 0;
    bool m_redirectedHere = false;
    std::uint32_t m_windowPixmap = 0;
    int m_pixmapWidth = 0;
    int m_pixmapHeight = 0;
    std::optional<WindowGeometry> m_grabbedWindowGeometry;
};

}  // namespace vexelo
