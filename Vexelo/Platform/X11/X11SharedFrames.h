#pragma once

// Pictures in memory the X server shares with us (MIT-SHM segments over memfd), put by the
// server's own copy into a child window of ours that lies over a part of a window of the
// application's: the process never copies them. The child window takes no input (the pointer
// reaches the window beneath) and keeps no background. Memory put into it stays out of what is
// handed out again until the server reports that it has read it (its ShmCompletion event, which
// arrives through the Qt event loop of the connection's owner).

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vexelo {

class X11SharedFrames final : public QAbstractNativeEventFilter {
public:
    // A child window of `parent` (hidden) on `connection`, the connection whose events the
    // application's Qt event loop reads (Qt's own), which must outlive this. None when the
    // server has no MIT-SHM 1.2 (memory passed as a file) or the parent's pixels are not 32-bit
    // BGRX in memory order: depth 24, 32 bits per pixel, a true-colour visual with red, green,
    // blue in bytes 2, 1, 0 and little-endian images. A few round trips.
    static std::unique_ptr<X11SharedFrames> open(xcb_connection_t* connection, xcb_window_t parent,
                                                 int maximumBuffers);
    ~X11SharedFrames() override;
    X11SharedFrames(const X11SharedFrames&) = delete;
    X11SharedFrames& operator=(const X11SharedFrames&) = delete;

    // Page-aligned memory of `bytes` bytes: a piece of the same size that nobody else holds and
    // the server no longer reads, or a new one while fewer than the maximum exist or an idle one
    // of another size can go; null when neither. Any thread.
    std::shared_ptr<std::uint8_t[]> take(std::size_t bytes);
    // Places the window at (x, y) in its parent, above its siblings.
    void place(int x, int y, int width, int height);
    void setShown(bool shown);
    // Called when the server asks for the window's contents again.
    std::function<void()> exposed;

    // Whether `pixels` starts a piece handed out by `take`.
    bool holds(const std::uint8_t* pixels) const;
    // Puts the `width` × `height` pixels at (x, y) of the picture starting at `pixels` (a piece
    // of these; rows of `bytesPerRow` bytes, `rows` of them) at (left, top) in the window. False,
    // and nothing sent, when `pixels` is not one of these pieces. On the thread of the event loop.
    // The request goes with the connection's next write to the server: `flush` sends it now.
    bool put(const std::uint8_t* pixels, std::size_t bytesPerRow, int rows, int x, int y, int width,
             int height, int left, int top);
    // Sends what the connection holds for the server; nothing is written when it holds nothing.
    void flush();
    // Lets go of the pieces nobody holds and the server no longer reads.
    void releaseIdle();
    // Puts the server has not reported read.
    int putsInFlight() const;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Piece {
        std::shared_ptr<std::uint8_t[]> memory;
        std::size_t bytes = 0;
        // The memory's file until the server is given it.
        int file = -1;
        std::uint32_t segment = 0;  // xcb_shm_seg_t
        int putsInFlight = 0;
    };
    X11SharedFrames(xcb_connection_t* connection, int maximumBuffers, std::uint8_t completionEvent);
    void forget(Piece& piece);

    xcb_connection_t* m_connection;
    xcb_window_t m_window = 0;
    xcb_gcontext_t m_gc = 0;
    int m_maximumBuffers;
    std::uint8_t m_completionEvent;
    mutable std::mutex m_mutex;
    std::vector<Piece> m_pieces;
};

}  // namespace vexelo
