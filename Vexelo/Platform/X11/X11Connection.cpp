/*
 * Opens and owns an XCB connection, caches its atoms and feeds its events to a handler through a
 * Qt socket notifier. Both ways to open end in `adopt`, which turns a raw connection into an
 * object only when it works and has the wanted screen. Requests are sent in a batch before replies
 * are awaited, in `internAtoms` and in the split between `requestProperty` and `takeProperty`.
 * Event handlers may destroy the connection while it dispatches, which `m_alive` lets the dispatch
 * loop notice.
 */
#include "Vexelo/Platform/X11/X11Connection.h"

#include <QSocketNotifier>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "Vexelo/Foundation/Log.h"

namespace vexelo {

namespace {

const Logger& log() {
    static const Logger logger("X11Connection");
    return logger;
}

// Window titles can be long; anything beyond this is cut rather than read.
constexpr std::uint32_t maxPropertyWords = 1 << 16;

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName) {
    int screenNumber = 0;
    xcb_connection_t* c =
        xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
    return adopt(c, screenNumber);
}

std::unique_ptr<X11Connection> X11Connection::open(const std::string& displayName,
                                                   std::chrono::milliseconds deadline) {
    // Shared with the connecting thread, which may outlive this call.
    struct Attempt {
        std::mutex mutex;
        std::condition_variable finished;
        bool done = false;
        bool abandoned = false;
        xcb_connection_t* connection = nullptr;
        int screenNumber = 0;
    };
    auto attempt = std::make_shared<Attempt>();
    try {
        // The lambda holds its own copies of the shared state and the name, since the caller may
        // have returned by the time `xcb_connect` does.
        std::thread([attempt, displayName] {
            int screenNumber = 0;
            xcb_connection_t* c =
                xcb_connect(displayName.empty() ? nullptr : displayName.c_str(), &screenNumber);
            // Locked only after connecting, so a stalled server never keeps the waiting caller
            // from the mutex.
            const std::lock_guard<std::mutex> lock(attempt->mutex);
            if (attempt->abandoned) {
                if (c) xcb_disconnect(c);
                return;
            }
            attempt->connection = c;
            attempt->screenNumber = screenNumber;
            attempt->done = true;
            attempt->finished.notify_all();
        }).detach();
    } catch (const std::system_error& error) {
        log().error("No thread to connect to the X server under a deadline: {}", error.what());
        return nullptr;
    }
    std::unique_lock<std::mutex> lock(attempt->mutex);
    // The lock is held again when the wait ends, so `done` and `abandoned` cannot both be set.
    // Exactly one side ends up with the connection: the caller through `adopt`, or the thread,
    // which closes it.
    if (!attempt->finished.wait_for(lock, deadline, [&] { return attempt->done; })) {
        attempt->abandoned = true;
        return nullptr;
    }
    return adopt(attempt->connection, attempt->screenNumber);
}

std::unique_ptr<X11Connection> X11Connection::adopt(xcb_connection_t* c, int screenNumber) {
    // `xcb_connect` reports failure through an error state on a non-null connection, which still
    // has to be disconnected to free it.
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return nullptr;
    }
    auto it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Each step uses up one root. With one screen and `screenNumber` 1, a single step leaves `rem`
    // at 0 and the connection is refused.
    for (int i = 0; i < screenNumber && it.rem; ++i) xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return nullptr;
    }
    // The screen points into setup data that the connection owns, so it is valid until
    // `xcb_disconnect`.
    return std::unique_ptr<X11Connection>(new X11Connection(c, it.data));
}

X11Connection::X11Connection(xcb_connection_t* connection, const xcb_screen_t* screen)
    : m_connection(connection), m_screen(screen) {}

X11Connection::~X11Connection() {
    // Expires the weak pointer held by a `dispatchPendingEvents` that may be further up the stack,
    // which then returns without touching a member.
    m_alive.reset();
    if (m_notifier) {
        // Its signal may be what is running now.
        m_notifier->setEnabled(false);
        // The connected lambda captures `this`, so it is cut off before the notifier is left to
        // the event loop for deletion.
        QObject::disconnect(m_notifier.get(), nullptr, nullptr, nullptr);
        m_notifier.release()->deleteLater();
    }
    xcb_disconnect(m_connection);
}

bool X11Connection::hasError() const {
    return xcb_connection_has_error(m_connection) != 0;
}

void X11Connection::internAtoms(const std::vector<std::string>& names) {
    std::vector<std::pair<std::string, xcb_intern_atom_cookie_t>> cookies;
    // Cached names cost no request. A name given twice is asked for twice and stored with the same
    // atom.
    for (const auto& name : names)
        if (!m_atoms.count(name))
            cookies.emplace_back(name, xcb_intern_atom(m_connection, 0, name.size(), name.data()));
    for (const auto& [name, cookie] : cookies) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_intern_atom_reply_t> reply(
            xcb_intern_atom_reply(m_connection, cookie, &error));
        std::free(error);
        // A failed name is not cached, so the next call asks for it again.
        if (reply) m_atoms[name] = reply->atom;
    }
}

xcb_atom_t X11Connection::atom(const std::string& name) {
    internAtoms({name});
    const auto it = m_atoms.find(name);
    return it == m_atoms.end() ? xcb_atom_t{XCB_ATOM_NONE} : it->second;
}

void X11Connection::watchEvents(std::function<void(const xcb_generic_event_t&)> handler) {
    m_handler = std::move(handler);
    if (!m_handler) {
        m_notifier.reset();
        return;
    }
    // A second call only swaps the handler and keeps the notifier, so there is one signal
    // connection at a time.
    if (!m_notifier) {
        m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                       QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated,
                         [this] { dispatchPendingEvents(); });
    }
    m_notifier->setEnabled(true);
}

void X11Connection::dispatchPendingEvents() {
    // A handler may close this connection; then nothing here may be touched any more.
    const std::weak_ptr<bool> alive = m_alive;
    // A null result means either an empty queue or a broken connection; the `hasError` check after
    // the loop tells them apart.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        X11Reply<xcb_generic_event_t> event(raw);
        // Calls a copy, so a handler may replace itself through `watchEvents` while it runs. With
        // no handler the event is dropped.
        if (const auto handler = m_handler) handler(*event);
        if (alive.expired()) return;
    }
    if (hasError() && m_notifier && m_notifier->isEnabled()) {
        // A dead connection keeps its socket readable; stop watching instead of spinning.
        log().error("The connection to the X server broke; input from it stops.");
        m_notifier->setEnabled(false);
    }
}

std::vector<std::uint32_t> X11Property::values32() const {
    std::vector<std::uint32_t> values;
    // Any other format gives an empty list, the same as a format-32 property without values.
    if (format != 32) return values;
    values.resize(bytes.size() / 4);
    // An empty property has no storage to copy from, and memcpy may not be handed none.
    if (!values.empty()) std::memcpy(values.data(), bytes.data(), values.size() * 4);
    return values;
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t* c, xcb_window_t window,
                                          xcb_atom_t property) {
    // The length is counted in 32-bit units: 65536 of them make 262144 bytes. The request does not
    // wait, so several can be under way before `takeProperty` collects them.
    return xcb_get_property(c, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, maxPropertyWords);
}

std::optional<X11Property> takeProperty(xcb_connection_t* c, xcb_get_property_cookie_t cookie) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(c, cookie, &error));
    std::free(error);
    // Type none means the window lacks the property. One that exists but is empty still gives a
    // result, with no bytes.
    if (!reply || reply->type == XCB_ATOM_NONE) return std::nullopt;
    const auto* data = static_cast<const std::uint8_t*>(xcb_get_property_value(reply.get()));
    const int length = xcb_get_property_value_length(reply.get());
    return X11Property{reply->type, reply->format,
                       std::vector<std::uint8_t>(data, data + std::max(length, 0))};
}

}  // namespace vexelo
