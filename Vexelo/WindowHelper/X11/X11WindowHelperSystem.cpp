/*
 * Carries out the window helper's operations on X11 through XCB. It learns about windows from the
 * properties that the window manager and the clients publish, asking the server anew on each call.
 * Changes go as EWMH messages to the root when the window manager lists them in _NET_SUPPORTED,
 * and otherwise as core requests on the window itself. Both are only sent, not confirmed, so
 * callers wait and then read the result back. The connection is the shared state, and its atoms
 * are interned at construction.
 */
#include "Vexelo/WindowHelper/X11/X11WindowHelperSystem.h"

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Screens.h"
#include "Vexelo/Platform/X11/X11WindowList.h"

namespace vexelo {

namespace {

// EWMH: the gravity and flag bits of _NET_MOVERESIZE_WINDOW, and the source of a request that
// acts for the user (as a pager does), which window managers honour without focus-stealing rules.
constexpr std::uint32_t northWestGravity = 1;
constexpr std::uint32_t staticGravity = 10;
// These four bits tell the window manager which of the message's values to read; a value whose bit
// is clear is ignored.
constexpr std::uint32_t moveResizeX = 1u << 8;
constexpr std::uint32_t moveResizeY = 1u << 9;
constexpr std::uint32_t moveResizeWidth = 1u << 10;
constexpr std::uint32_t moveResizeHeight = 1u << 11;
constexpr std::uint32_t userSource = 2;
// The same value as the core protocol's Above stack mode.
constexpr std::uint32_t restackAbove = 0;
// ICCCM WM_NORMAL_HINTS: the flags word, then the minimum size at words 5-6, the maximum at 7-8,
// the resize steps at 9-10 and the base size at 15-16.
constexpr std::uint32_t minSizeFlag = 1u << 4;
constexpr std::uint32_t maxSizeFlag = 1u << 5;
constexpr std::uint32_t resizeStepFlag = 1u << 6;
constexpr std::uint32_t baseSizeFlag = 1u << 8;

WindowResizeRect rectOf(const X11ClientWindow& window) {
    return {double(window.x), double(window.y), double(window.width), double(window.height)};
}

// Halves round away from zero: 10.5 becomes 11 and -10.5 becomes -11.
std::int32_t wholePoints(double value) {
    return static_cast<std::int32_t>(std::lround(value));
}

// Signal 0 delivers nothing and only checks the target. EPERM means that the process exists but
// belongs to another user. The test for a positive pid comes first because 0 and negative values
// address groups, for which the call could succeed.
bool processExists(std::int32_t pid) {
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

}  // namespace

// Getting an object does not mean that the display was reached; connected() tells.
std::unique_ptr<X11WindowHelperSystem> X11WindowHelperSystem::open(const std::string& displayName) {
    return std::unique_ptr<X11WindowHelperSystem>(
        new X11WindowHelperSystem(X11Connection::open(displayName)));
}

X11WindowHelperSystem::X11WindowHelperSystem(std::unique_ptr<X11Connection> x) : m_x(std::move(x)) {
    // The property and message names used below are all in this list, except WM_NORMAL_HINTS,
    // which is a predefined atom.
    if (connected())
        m_x->internAtoms({"_NET_SUPPORTED", "_NET_CLIENT_LIST", "_NET_CLIENT_LIST_STACKING",
                          "_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_MOVERESIZE_WINDOW",
                          "_NET_RESTACK_WINDOW", "_NET_WORKAREA", "_NET_CURRENT_DESKTOP",
                          "_NET_WM_ALLOWED_ACTIONS", "_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MOVE",
                          "_NET_SUPPORTING_WM_CHECK", "_NET_FRAME_EXTENTS", "WM_STATE"});
}

X11WindowHelperSystem::~X11WindowHelperSystem() = default;

// Asked before requests and again after changes are sent, so a connection that broke on the way is
// reported as cannotComplete.
bool X11WindowHelperSystem::connected() const {
    return m_x && !m_x->hasError();
}

// Reaching the display is what lets a client of it read and move the other clients' windows.
bool X11WindowHelperSystem::isProcessTrusted() {
    return connected();
}

// X has no trust to grant, so there is no prompt to show.
void X11WindowHelperSystem::promptForTrust() {}

std::optional<std::string> X11WindowHelperSystem::environmentValue(const std::string& name) {
    // Copied into a string below, since a later change of the environment may invalidate the
    // pointer. A variable set to nothing gives an empty string, an unset one gives no value.
    const char* value = std::getenv(name.c_str());
    if (!value) return std::nullopt;
    return std::string(value);
}

std::optional<bool> X11WindowHelperSystem::isProcessTraced() {
    std::ifstream status("/proc/self/status");
    if (!status) return std::nullopt;
    // The number after this key is the tracing process, or 0 for none, so "TracerPid: 0" gives
    // false and "TracerPid: 812" gives true. A status without the line gives no answer.
    const std::string key = "TracerPid:";
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size()) != 0;
    return std::nullopt;
}

// Reads any root property made of 32-bit values, so it also serves for atom lists, work areas and
// the desktop number. A missing property and an empty one look the same to the caller.
std::vector<std::uint32_t> X11WindowHelperSystem::rootWindows(const char* property) {
    if (!connected()) return {};
    xcb_connection_t* c = m_x->connection();
    const auto value = takeProperty(c, requestProperty(c, m_x->root(), m_x->atom(property)));
    return value ? value->values32() : std::vector<std::uint32_t>{};
}

// Needs a connection: m_x is used even when the list comes back empty, so callers check first.
// Each call costs a round trip to the server.
bool X11WindowHelperSystem::windowManagerSupports(const char* atomName) {
    const auto supported = rootWindows("_NET_SUPPORTED");
    return std::find(supported.begin(), supported.end(), m_x->atom(atomName)) != supported.end();
}

// Keeps the property's order, which is bottom to top for the stacking list. Windows that carry no
// _NET_WM_PID are left out, as no value never equals a pid.
std::vector<WindowHelperElement> X11WindowHelperSystem::clientsOf(std::int32_t pid,
                                                                  const char* listProperty) {
    std::vector<WindowHelperElement> windows;
    for (const auto window : rootWindows(listProperty))
        if (processIdentifier(window) == std::optional<std::int32_t>(pid))
            windows.push_back(window);
    return windows;
}

// Unlike clientsOf, this also finds windows when no window manager publishes a list.
std::vector<WindowHelperElement> X11WindowHelperSystem::applicationWindows(std::int32_t pid) {
    std::vector<WindowHelperElement> windows;
    if (!connected()) return windows;
    // The window manager's clients, or the root's children when no window manager runs.
    if (const auto clients = x11ClientWindows(*m_x))
        for (const auto& client : *clients)
            if (client.pid && std::int64_t(*client.pid) == pid) windows.push_back(client.window);
    return windows;
}

std::optional<WindowHelperElement> X11WindowHelperSystem::focusedWindow(std::int32_t pid) {
    const auto active = rootWindows("_NET_ACTIVE_WINDOW");
    // The property may be present and hold 0, which means that no window is active.
    if (active.empty() || active.front() == 0) return std::nullopt;
    if (processIdentifier(active.front()) != std::optional<std::int32_t>(pid)) return std::nullopt;
    return active.front();
}

std::optional<WindowHelperElement> X11WindowHelperSystem::mainWindow(std::int32_t pid) {
    // The application's front window that is not minimised.
    const auto stacked = clientsOf(pid, "_NET_CLIENT_LIST_STACKING");
    // Walked from the end because the list runs bottom to top. A window whose state cannot be read
    // counts as not minimised.
    for (auto it = stacked.rbegin(); it != stacked.rend(); ++it)
        if (isMinimized(*it) != std::optional<bool>(true)) return *it;
    return std::nullopt;
}

// On X11 the window's ID and its element are the same number.
std::optional<WindowResizeRect> X11WindowHelperSystem::windowServerBounds(std::uint32_t windowID) {
    return frame(windowID);
}

WindowHelperElementAtPosition X11WindowHelperSystem::elementAtPosition(WindowHelperPoint point) {
    if (!connected()) return {windowHelperResult::cannotComplete, std::nullopt};
    xcb_connection_t* c = m_x->connection();
    // The protocol carries signed 16-bit coordinates. Without the clamp a position of 40000 would
    // wrap to -25536; with it the position becomes 32767.
    const auto x = static_cast<std::int16_t>(std::clamp<long>(std::lround(point.x), -32768, 32767));
    const auto y = static_cast<std::int16_t>(std::clamp<long>(std::lround(point.y), -32768, 32767));
    // Down the tree through the topmost mapped child under the point, to the innermost one.
    xcb_window_t current = m_x->root();
    // Each round asks for the child of the current window at the point. The source stays the root,
    // so x and y need no conversion on the way down. The limit bounds the round trips, and on
    // reaching it the window found so far is the answer.
    for (int depth = 0; depth < 64; ++depth) {
        const auto reply = takeX11Reply<xcb_translate_coordinates_reply_t>(
            c, xcb_translate_coordinates(c, m_x->root(), current, x, y),
            xcb_translate_coordinates_reply);
        if (!reply) return {windowHelperResult::cannotComplete, std::nullopt};
        if (reply->child == XCB_WINDOW_NONE) break;
        current = reply->child;
    }
    // The point lies over the bare desktop: the question was answered, but there is no element.
    if (current == m_x->root()) return {windowHelperResult::success, std::nullopt};
    return {windowHelperResult::success, current};
}

bool X11WindowHelperSystem::isWindow(WindowHelperElement element) {
    if (!connected()) return false;
    xcb_connection_t* c = m_x->connection();
    // A window manager marks each top-level client with WM_STATE.
    if (takeProperty(c, requestProperty(c, element, m_x->atom("WM_STATE")))) return true;
    // With a window manager running, a window without the mark is something else, such as a part
    // inside a client or the manager's own frame.
    if (!rootWindows("_NET_SUPPORTING_WM_CHECK").empty()) return false;
    // Without one, the root's ordinary children are the windows.
    const auto attributes = takeX11Reply<xcb_get_window_attributes_reply_t>(
        c, xcb_get_window_attributes(c, element), xcb_get_window_attributes_reply);
    // Override-redirect windows, such as menus and tooltips, bypass window management and do not
    // count.
    return attributes && !attributes->override_redirect && parent(element) == m_x->root();
}

// Leads upward from the innermost window that elementAtPosition gives. The root has no parent, so
// a climb ends there with no value, as it does when the query fails.
std::optional<WindowHelperElement> X11WindowHelperSystem::parent(WindowHelperElement element) {
    if (!connected()) return std::nullopt;
    xcb_connection_t* c = m_x->connection();
    const auto tree =
        takeX11Reply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, element), xcb_query_tree_reply);
    if (!tree || tree->parent == XCB_WINDOW_NONE) return std::nullopt;
    return tree->parent;
}

std::optional<std::int32_t> X11WindowHelperSystem::processIdentifier(WindowHelperElement element) {
    if (!connected()) return std::nullopt;
    xcb_connection_t* c = m_x->connection();
    const auto pid = takeProperty(c, requestProperty(c, element, m_x->atom("_NET_WM_PID")));
    if (!pid) return std::nullopt;
    const auto values = pid->values32();
    // A pid of 0 is treated as if the client had not set the property.
    if (values.empty() || values.front() == 0) return std::nullopt;
    return static_cast<std::int32_t>(values.front());
}

// No value means that the window could not be read. Callers here compare with true, so such a
// window is handled as one that is shown.
std::optional<bool> X11WindowHelperSystem::isMinimized(WindowHelperElement window) {
    if (!connected()) return std::nullopt;
    const auto client = x11ClientWindow(*m_x, window);
    if (!client) return std::nullopt;
    return client->isMinimized;
}

std::optional<std::string> X11WindowHelperSystem::title(WindowHelperElement window) {
    if (!connected()) return std::nullopt;
    const auto client = x11ClientWindow(*m_x, window);
    if (!client) return std::nullopt;
    return client->title;
}

std::optional<WindowResizeRect> X11WindowHelperSystem::frame(WindowHelperElement window) {
    if (!connected()) return std::nullopt;
    const auto client = x11ClientWindow(*m_x, window);
    if (!client) return std::nullopt;
    return rectOf(*client);
}

// A full round trip. Later change requests are sent without asking for their errors, so this is
// what lets the setters report a window that is already gone as invalidElement.
bool X11WindowHelperSystem::exists(WindowHelperElement window) {
    if (!connected()) return false;
    xcb_connection_t* c = m_x->connection();
    return takeX11Reply<xcb_get_geometry_reply_t>(c, xcb_get_geometry(c, window),
                                                  xcb_get_geometry_reply) != nullptr;
}

// Does not check the connection; moveResize has done so through exists.
std::optional<X11WindowHelperSystem::FrameExtents> X11WindowHelperSystem::frameExtents(
    WindowHelperElement window) {
    xcb_connection_t* c = m_x->connection();
    const auto extents =
        takeProperty(c, requestProperty(c, window, m_x->atom("_NET_FRAME_EXTENTS")));
    const auto values = extents ? extents->values32() : std::vector<std::uint32_t>{};
    if (values.size() < 4) return std::nullopt;
    // The property's order is left, right, top, bottom, so the top is the third value. Only left
    // and top are needed to get from the client's corner to the frame's.
    return FrameExtents{std::int32_t(values[0]), std::int32_t(values[2])};
}

WindowHelperDecorations X11WindowHelperSystem::decorations(WindowHelperElement window) {
    if (!connected()) return {};
    xcb_connection_t* c = m_x->connection();
    const auto extents =
        takeProperty(c, requestProperty(c, window, m_x->atom("_NET_FRAME_EXTENTS")));
    const auto values = extents ? extents->values32() : std::vector<std::uint32_t>{};
    // A missing or short property gives default decorations here, where frameExtents gives no
    // value.
    if (values.size() < 4) return {};
    return {double(values[0]), double(values[1]), double(values[2]), double(values[3])};
}

// No value means that the window manager said nothing, while an empty list means that it allows
// nothing. isSettable depends on the difference: the first leads to its own rules, the second to a
// refusal.
std::optional<std::vector<std::uint32_t>> X11WindowHelperSystem::allowedActions(
    WindowHelperElement window) {
    xcb_connection_t* c = m_x->connection();
    const auto actions =
        takeProperty(c, requestProperty(c, window, m_x->atom("_NET_WM_ALLOWED_ACTIONS")));
    if (!actions) return std::nullopt;
    return actions->values32();
}

WindowHelperSettable X11WindowHelperSystem::isSettable(WindowHelperElement window,
                                                       WindowHelperAttribute attribute) {
    // Checked first, because a window that is gone has no properties and would otherwise pass
    // below as one that can be changed.
    if (!exists(window)) return {windowHelperResult::invalidElement, false};
    const bool size = attribute == WindowHelperAttribute::size;
    // The window manager says what it allows; without its word, a window whose least and
    // greatest sizes are one size cannot be resized, and every window can be moved.
    if (const auto actions = allowedActions(window)) {
        const auto action = m_x->atom(size ? "_NET_WM_ACTION_RESIZE" : "_NET_WM_ACTION_MOVE");
        return {windowHelperResult::success,
                std::find(actions->begin(), actions->end(), action) != actions->end()};
    }
    if (!size) return {windowHelperResult::success, true};
    const WindowHelperSizeHints hints = sizeHints(window);
    // Both limits must be given and agree on both sides: 400x300 for each means fixed, while a
    // window fixed only in width still counts as resizable.
    return {windowHelperResult::success,
            !(hints.minimum && hints.maximum && *hints.minimum == *hints.maximum)};
}

WindowHelperSizeHints X11WindowHelperSystem::sizeHints(WindowHelperElement window) {
    WindowHelperSizeHints hints;
    if (!connected()) return hints;
    xcb_connection_t* c = m_x->connection();
    const auto property = takeProperty(c, requestProperty(c, window, XCB_ATOM_WM_NORMAL_HINTS));
    const auto words = property ? property->values32() : std::vector<std::uint32_t>{};
    // Nine words reach just to the maximum height at index 8. The steps and the base size lie
    // further on and have length checks of their own, so a shorter property from an older client
    // still gives its limits.
    if (words.size() < 9) return hints;
    const auto sizeAt = [&](std::size_t index) {
        // The hints hold signed numbers, so each word is read back as signed before it is widened:
        // all bits set means -1, not about 4 billion.
        return WindowResizeSize{double(std::int32_t(words[index])),
                                double(std::int32_t(words[index + 1]))};
    };
    const std::uint32_t flags = words[0];
    // A word counts only when its flag is set; otherwise it may hold anything.
    if (flags & minSizeFlag) hints.minimum = sizeAt(5);
    if (flags & maxSizeFlag) hints.maximum = sizeAt(7);
    // A terminal with a base of 4x4 and steps of 10x20 is 804x484 at 80 columns and 24 rows, since
    // 4 + 80 * 10 = 804 and 4 + 24 * 20 = 484.
    if ((flags & resizeStepFlag) && words.size() >= 11) hints.step = sizeAt(9);
    // Each of the base and the least size stands for the other when only one is given.
    if ((flags & baseSizeFlag) && words.size() >= 17)
        hints.base = sizeAt(15);
    else if (hints.minimum)
        hints.base = *hints.minimum;
    return hints;
}

// Needs a working connection and only queues the event, so the caller must flush. The window goes
// into the event as the one concerned, while the event itself goes to the root.
void X11WindowHelperSystem::sendToRoot(WindowHelperElement window, const char* message,
                                       const std::uint32_t (&data)[5]) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    // Format 32 marks the data as five 32-bit values, so the server swaps bytes correctly between
    // machines of different byte order.
    event.format = 32;
    event.window = window;
    event.type = m_x->atom(message);
    std::copy(std::begin(data), std::end(data), event.data.data32);
    // The window manager holds substructure redirection on the root, so this mask is what makes
    // the server deliver the event to it.
    xcb_send_event(m_x->connection(), 0, m_x->root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

// A missing origin or size leaves that half of the frame alone. The origin is the corner of the
// client area, without decorations.
std::int32_t X11WindowHelperSystem::moveResize(WindowHelperElement window,
                                               std::optional<WindowHelperPoint> origin,
                                               std::optional<WindowResizeSize> size) {
    if (!exists(window)) return windowHelperResult::invalidElement;
    xcb_connection_t* c = m_x->connection();
    // A negative coordinate, as on a monitor left of the primary one, wraps into the unsigned word
    // and is read as signed at the other end.
    const std::uint32_t x = origin ? std::uint32_t(wholePoints(origin->x)) : 0;
    const std::uint32_t y = origin ? std::uint32_t(wholePoints(origin->y)) : 0;
    const std::uint32_t width = size ? std::uint32_t(wholePoints(size->width)) : 0;
    const std::uint32_t height = size ? std::uint32_t(wholePoints(size->height)) : 0;
    if (windowManagerSupports("_NET_MOVERESIZE_WINDOW")) {
        // Used when the frame extents are unknown: static gravity makes the origin mean the client
        // area's own corner.
        std::uint32_t gravity = staticGravity;
        std::uint32_t frameX = x;
        std::uint32_t frameY = y;
        // Window managers read static gravity against the window's own: openbox puts a client
        // of north-west gravity (a terminal's) one border off. The frame's own corner, the
        // client area less the decorations, lands where it is asked to for every window, and
        // stays put while the window is resized.
        if (const auto extents = frameExtents(window)) {
            // With borders of 5 at the left and 30 at the top, an origin of 100, 100 is sent as a
            // frame corner of 95, 70, which puts the client area at 100, 100. Without an origin
            // the values come out as -5 and -30, but the position flags stay clear and they are
            // not read.
            gravity = northWestGravity;
            frameX = std::uint32_t(wholePoints(origin ? origin->x : 0) - extents->left);
            frameY = std::uint32_t(wholePoints(origin ? origin->y : 0) - extents->top);
        }
        // Gravity fills the low byte, the four value flags are bits 8 to 11 and the source starts
        // at bit 12. A move with north-west gravity is 0x2301, a resize 0x2C01.
        std::uint32_t flags = gravity | (userSource << 12);
        if (origin) flags |= moveResizeX | moveResizeY;
        if (size) flags |= moveResizeWidth | moveResizeHeight;
        sendToRoot(window, "_NET_MOVERESIZE_WINDOW", {flags, frameX, frameY, width, height});
    } else {
        std::uint16_t mask = 0;
        std::vector<std::uint32_t> values;
        // The server reads the values in the order of the mask's bits: x, y, width, height. The
        // position must therefore be added before the size.
        if (origin) {
            mask |= XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
            values.insert(values.end(), {x, y});
        }
        if (size) {
            mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
            values.insert(values.end(), {width, height});
        }
        xcb_configure_window(c, window, mask, values.data());
    }
    // XCB buffers requests, so without the flush the change could stay in this process while the
    // caller waits for it.
    xcb_flush(c);
    // Success means that the request was sent. The window manager may still refuse or alter it,
    // which only reading the frame back shows.
    return connected() ? windowHelperResult::success : windowHelperResult::cannotComplete;
}

std::int32_t X11WindowHelperSystem::setSize(WindowHelperElement window, WindowResizeSize size) {
    return moveResize(window, std::nullopt, size);
}

std::int32_t X11WindowHelperSystem::setPosition(WindowHelperElement window,
                                                WindowHelperPoint origin) {
    return moveResize(window, origin, std::nullopt);
}

std::int32_t X11WindowHelperSystem::raise(WindowHelperElement window) {
    if (!exists(window)) return windowHelperResult::invalidElement;
    xcb_connection_t* c = m_x->connection();
    if (windowManagerSupports("_NET_ACTIVE_WINDOW")) {
        // Activation need not change the stacking under every window manager, so the restack is
        // asked for separately where it is supported. The sibling of 0 means above all others.
        if (windowManagerSupports("_NET_RESTACK_WINDOW"))
            sendToRoot(window, "_NET_RESTACK_WINDOW", {userSource, 0, restackAbove, 0, 0});
        sendToRoot(window, "_NET_ACTIVE_WINDOW", {userSource, XCB_CURRENT_TIME, 0, 0, 0});
    } else {
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        // With no window manager to act on a message, the helper restacks the window and gives it
        // the input focus itself.
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
    }
    xcb_flush(c);
    return connected() ? windowHelperResult::success : windowHelperResult::cannotComplete;
}

// A running process without windows is still found, with its bundle identifier left as it was
// made. isCursorApplication searches both names filled in here.
std::optional<WindowHelperRunningApplication> X11WindowHelperSystem::runningApplication(
    std::int32_t pid) {
    if (!processExists(pid)) return std::nullopt;
    WindowHelperRunningApplication application;
    // X names no bundles; the class of the application's windows is the nearest thing.
    if (connected())
        if (const auto clients = x11ClientWindows(*m_x))
            for (const auto& client : *clients)
                if (client.pid && std::int64_t(*client.pid) == pid && client.wmClass) {
                    // The first of the process's windows that has a class decides, and the rest
                    // are not looked at.
                    application.bundleIdentifier = *client.wmClass;
                    break;
                }
    application.localizedName = x11ProcessName(static_cast<std::uint32_t>(pid)).value_or("");
    return application;
}

bool X11WindowHelperSystem::activateApplication(std::int32_t pid, bool allWindows) {
    if (!connected()) return false;
    std::vector<WindowHelperElement> shown;
    for (const auto window : clientsOf(pid, "_NET_CLIENT_LIST_STACKING"))
        if (isMinimized(window) != std::optional<bool>(true)) shown.push_back(window);
    // The stacking list had nothing to show, as when no window manager runs, so the general list
    // is tried under the same rule.
    if (shown.empty())
        for (const auto window : applicationWindows(pid))
            if (isMinimized(window) != std::optional<bool>(true)) shown.push_back(window);
    // An application whose windows are all minimised cannot be activated this way, and reveal
    // reports that as a failure.
    if (shown.empty()) return false;
    xcb_connection_t* c = m_x->connection();
    const bool managed = windowManagerSupports("_NET_ACTIVE_WINDOW");
    // Bottom to top, so the application's windows keep their order above the others.
    if (allWindows)
        for (const auto window : shown) {
            // Each window goes above everything before it, so the last one handled ends on top.
            // Windows A, B and C raised in that order end as A, B, C above the rest.
            if (managed && windowManagerSupports("_NET_RESTACK_WINDOW")) {
                sendToRoot(window, "_NET_RESTACK_WINDOW", {userSource, 0, restackAbove, 0, 0});
            } else {
                const std::uint32_t above = XCB_STACK_MODE_ABOVE;
                xcb_configure_window(c, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            }
        }
    // Only one window becomes active, the last of the list. When allWindows is false this is the
    // sole change requested.
    if (managed)
        sendToRoot(shown.back(), "_NET_ACTIVE_WINDOW", {userSource, XCB_CURRENT_TIME, 0, 0, 0});
    else
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, shown.back(), XCB_CURRENT_TIME);
    xcb_flush(c);
    return connected();
}

bool X11WindowHelperSystem::isApplicationActive(std::int32_t pid) {
    if (!connected()) return false;
    std::optional<WindowHelperElement> active;
    if (const auto values = rootWindows("_NET_ACTIVE_WINDOW"); !values.empty() && values.front())
        active = values.front();
    // The input focus is consulted only without a window manager. With one running, no active
    // window means that no application is active.
    if (!active && rootWindows("_NET_SUPPORTING_WM_CHECK").empty()) {
        xcb_connection_t* c = m_x->connection();
        const auto focus = takeX11Reply<xcb_get_input_focus_reply_t>(c, xcb_get_input_focus(c),
                                                                     xcb_get_input_focus_reply);
        // The values 0 and 1 stand for no focus and for focus that follows the pointer; neither is
        // a window.
        if (focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT) active = focus->focus;
    }
    // When nothing is active this is false before any pid is asked for.
    return active && processIdentifier(*active) == std::optional<std::int32_t>(pid);
}

// activateAndRaise asks this only after isApplicationActive has said no.
bool X11WindowHelperSystem::isInFront(WindowHelperElement window) {
    if (!connected()) return false;
    const auto shown = x11ClientWindow(*m_x, window);
    if (!shown || !shown->isViewable || shown->isMinimized) return false;
    const auto stacking = rootWindows("_NET_CLIENT_LIST_STACKING");
    const auto at = std::find(stacking.begin(), stacking.end(), window);
    // A window missing from the list has no known place in the order, so it is not claimed to be
    // in front.
    if (at == stacking.end()) return false;
    // Bottom to top: a shown window above it that covers part of it hides it.
    const auto overlaps = [&](const X11ClientWindow& other) {
        // The comparisons are strict, so windows that only share an edge do not overlap: one
        // ending at 800 and one starting at 800 leave each other visible.
        return other.x < shown->x + shown->width && shown->x < other.x + other.width &&
               other.y < shown->y + shown->height && shown->y < other.y + other.height;
    };
    for (auto above = std::next(at); above != stacking.end(); ++above) {
        const auto other = x11ClientWindow(*m_x, *above);
        // Covering any part is enough to fail. A window that vanished since the list was read
        // gives no value and is passed over.
        if (other && other->isViewable && !other->isMinimized && overlaps(*other)) return false;
    }
    return true;
}

std::vector<WindowResizeScreenFrame> X11WindowHelperSystem::screens() {
    std::vector<WindowResizeScreenFrame> screens;
    if (!connected()) return screens;
    const auto monitors = x11Monitors(*m_x);
    if (!monitors) return screens;
    // The work area of the current desktop: the part no panel or dock reserves.
    std::optional<WindowResizeRect> workArea;
    const auto areas = rootWindows("_NET_WORKAREA");
    const auto desktop = rootWindows("_NET_CURRENT_DESKTOP");
    // Without a current desktop the first one is assumed.
    const std::size_t index = desktop.empty() ? 0 : desktop.front();
    // The property holds x, y, width and height for each desktop in turn, so desktop 2 starts at
    // value 8 and needs 12 values. A shorter list leaves the work area unset and the monitors
    // whole.
    if (areas.size() >= 4 * (index + 1))
        workArea = WindowResizeRect{double(std::int32_t(areas[4 * index])),
                                    double(std::int32_t(areas[4 * index + 1])),
                                    double(areas[4 * index + 2]), double(areas[4 * index + 3])};
    for (const auto& monitor : *monitors) {
        const WindowResizeRect frame{double(monitor.x), double(monitor.y), double(monitor.width),
                                     double(monitor.height)};
        WindowResizeRect visible = frame;
        // One work area spans all monitors, so each takes its own part. With two 1920x1080
        // monitors side by side and a work area of 3840x1050 from 0, 30, each keeps 1920x1050
        // starting at y 30.
        if (workArea) {
            const double left = std::max(frame.x, workArea->x);
            const double top = std::max(frame.y, workArea->y);
            const double right = std::min(frame.x + frame.width, workArea->x + workArea->width);
            const double bottom = std::min(frame.y + frame.height, workArea->y + workArea->height);
            // A monitor outside the work area keeps its whole frame instead of getting an empty or
            // negative one.
            if (right > left && bottom > top) visible = {left, top, right - left, bottom - top};
        }
        screens.push_back({frame, visible});
    }
    return screens;
}

std::vector<WindowHelperElement> X11WindowHelperSystem::stackingOrder() {
    if (!connected()) return {};
    if (!rootWindows("_NET_SUPPORTING_WM_CHECK").empty())
        return rootWindows("_NET_CLIENT_LIST_STACKING");
    // Without a window manager: the root's children, which the server lists bottom first.
    std::vector<WindowHelperElement> order;
    // Walked backwards so that the result runs bottom to top, as the window manager's list does.
    if (const auto clients = x11ClientWindows(*m_x))
        for (auto it = clients->rbegin(); it != clients->rend(); ++it) order.push_back(it->window);
    return order;
}

void X11WindowHelperSystem::wait(double seconds) {
    // Blocks the calling thread for at least this long. The floating-point duration keeps
    // fractions of a second, and zero or less returns at once.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace vexelo
