#pragma once

// One connection to the X server, with its default screen, interned atoms and, when asked, a
// watch on its socket that hands every arriving event to a handler on the Qt event loop of the
// thread that asked.

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace vexelo {

class X11Connection {
public:
    // Nothing when the display cannot be reached. An empty name means $DISPLAY.
    static std::unique_ptr<X11Connection> open(const std::string& displayName = {});
    // The same, or nothing when the server has not finished the connection's setup within
    // `deadline`: xcb waits for the setup reply with no limit, so a socket that accepts and then
    // stays silent (or sends half a reply) would hold the caller for ever. The attempt that ran
    // out stays on a thread of its own, which closes its connection should it ever come.
    static std::unique_ptr<X11Connection> open(const std::string& displayName,
                                               std::chrono::milliseconds deadline);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* connection() const { return m_connection; }
    const xcb_screen_t& screen() const { return *m_screen; }
    xcb_window_t root() const { return m_screen->root; }
    bool hasError() const;

    // Interned once, then cached; XCB_ATOM_NONE when the server does not answer.
    xcb_atom_t atom(const std::string& name);
    // Interns every name with one round trip.
    void internAtoms(const std::vector<std::string>& names);

    // Calls `handler` for each event as it arrives; an empty handler stops watching.
    void watchEvents(std::function<void(const xcb_generic_event_t&)> handler);
    // Hands over the events already read from the socket, which the socket watch cannot see.
    void dispatchPendingEvents();

private:
    X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen);
    // Takes `connection` (closing it when it failed or lacks the screen).
    static std::unique_ptr<X11Connection> adopt(xcb_connection_t* connection, int screenNumber);

    xcb_connection_t* m_connection = nullptr;
    const xcb_screen_t* m_screen = nullptr;
    std::map<std::string, xcb_atom_t> m_atoms;
    std::function<void(const xcb_generic_event_t&)> m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Frees an XCB reply or event.
struct X11Free {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using X11Reply = std::unique_ptr<T, X11Free>;

// The reply to `cookie` through `take` (an xcb_*_reply function), its error freed: an error
// reads as no reply, and nothing is left in the event queue.
template <class Reply, class Cookie, class Take>
X11Reply<Reply> takeX11Reply(xcb_connection_t* c, Cookie cookie, Take take) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<Reply> reply(take(c, cookie, &error));
    std::free(error);
    return reply;
}

// Reads a property (up to 256 KiB); nothing when the window is gone or lacks it. Errors are
// taken here rather than left in the event queue.
struct X11Property {
    xcb_atom_t type = XCB_ATOM_NONE;
    std::uint8_t format = 0;
    std::vector<std::uint8_t> bytes;

    std::vector<std::uint32_t> values32() const;
};
xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property);
std::optional<X11Property> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie);

}  // namespace vexelo
