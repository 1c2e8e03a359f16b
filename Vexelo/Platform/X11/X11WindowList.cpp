/*
 * Reads the title, place, state, process id and class of client windows from the X server in two
 * phases. request sends all of a window's queries without waiting, and collect then picks up the
 * answers, so a long list does not cost a round trip per window and property. Both entry points
 * check the connection and intern the atoms before they send anything. The two process functions
 * at the end need no X connection and read /proc instead.
 */
#include "Vexelo/Platform/X11/X11WindowList.h"

#include <fstream>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

constexpr std::uint32_t iconicState = 3;

// Trailing zeros go before any conversion, so "Mail\0\0" becomes "Mail". Pass latin1 only for
// properties of type STRING; converting text that is already UTF-8 would garble its non-ASCII
// letters.
std::string textOf(const X11Property& property, bool latin1) {
    std::string text(property.bytes.begin(), property.bytes.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return latin1 ? latin1ToUTF8(text) : text;
}

// The cookies of one window's outstanding requests. Each stands for one reply and may be redeemed
// once, by collect.
struct Requests {
    xcb_window_t window;
    xcb_get_window_attributes_cookie_t attributes;
    xcb_get_geometry_cookie_t geometry;
    xcb_translate_coordinates_cookie_t position;
    xcb_get_property_cookie_t netName, name, state, wmState, pid, wmClass;
};

// The initialisers follow the order of the fields in Requests. Several cookies share one type, so
// swapping two properties here would still compile and fill the wrong fields. The position is
// asked for by translating the window's corner (0, 0) to the root, because the geometry reply's
// own x and y are relative to the parent, which is often a window manager's frame.
Requests request(X11Connection& x, xcb_window_t window) {
    xcb_connection_t* c = x.connection();
    return {window,
            xcb_get_window_attributes(c, window),
            xcb_get_geometry(c, window),
            xcb_translate_coordinates(c, window, x.root(), 0, 0),
            requestProperty(c, window, x.atom("_NET_WM_NAME")),
            requestProperty(c, window, XCB_ATOM_WM_NAME),
            requestProperty(c, window, x.atom("_NET_WM_STATE")),
            requestProperty(c, window, x.atom("WM_STATE")),
            requestProperty(c, window, x.atom("_NET_WM_PID")),
            requestProperty(c, window, XCB_ATOM_WM_CLASS)};
}

// Waits for one reply. A failed request, for instance on a window destroyed meanwhile, gives an
// empty reply plus an error that belongs to the caller and is freed here; without an error the
// free does nothing.
template <class Reply, class Cookie, class Take>
X11Reply<Reply> take(xcb_connection_t* c, Cookie cookie, Take takeReply) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<Reply> reply(takeReply(c, cookie, &error));
    std::free(error);
    return reply;
}

std::optional<X11ClientWindow> collect(X11Connection& x, const Requests& r) {
    xcb_connection_t* c = x.connection();
    const auto attributes =
        take<xcb_get_window_attributes_reply_t>(c, r.attributes, xcb_get_window_attributes_reply);
    const auto geometry = take<xcb_get_geometry_reply_t>(c, r.geometry, xcb_get_geometry_reply);
    const auto position =
        take<xcb_translate_coordinates_reply_t>(c, r.position, xcb_translate_coordinates_reply);
    const auto netName = takeProperty(c, r.netName);
    const auto name = takeProperty(c, r.name);
    const auto state = takeProperty(c, r.state);
    const auto wmState = takeProperty(c, r.wmState);
    const auto pid = takeProperty(c, r.pid);
    const auto wmClass = takeProperty(c, r.wmClass);
    // Checked only after every cookie has been redeemed: a return further up would leave the
    // remaining replies queued in the connection. Missing properties are tolerated, but without
    // these three replies the window counts as gone.
    if (!attributes || !geometry || !position) return std::nullopt;

    X11ClientWindow window;
    window.window = r.window;
    if (netName)
        window.title = textOf(*netName, false);
    else if (name)
        window.title = textOf(*name, name->type == XCB_ATOM_STRING);
    window.x = position->dst_x;
    window.y = position->dst_y;
    window.width = geometry->width;
    window.height = geometry->height;
    window.isViewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (state)
        for (const auto value : state->values32())
            if (value == x.atom("_NET_WM_STATE_HIDDEN")) window.isMinimized = true;
    if (wmState) {
        const auto values = wmState->values32();
        if (!values.empty() && values.front() == iconicState) window.isMinimized = true;
    }
    // A process id of 0 is treated like a missing one.
    if (pid) {
        const auto values = pid->values32();
        if (!values.empty() && values.front() != 0) window.pid = values.front();
    }
    if (wmClass) {
        // "instance\0class\0"
        const std::string text(wmClass->bytes.begin(), wmClass->bytes.end());
        // For "mail\0Mail\0" split is 4, the instance "mail" and the rest "Mail\0", which the next
        // cut shortens to "Mail". Without any zero the whole text becomes the instance and the
        // class stays empty.
        const auto split = text.find('\0');
        const std::string instance = text.substr(0, split);
        std::string className = split == std::string::npos ? std::string() : text.substr(split + 1);
        className = className.substr(0, className.find('\0'));
        if (!instance.empty()) window.wmInstance = instance;
        if (!className.empty()) window.wmClass = className;
    }
    return window;
}

// Holds the names that request, collect and x11ClientWindows look up; a new lookup needs its name
// here too.
void internAtoms(X11Connection& x) {
    x.internAtoms({"_NET_CLIENT_LIST", "_NET_WM_NAME", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                   "WM_STATE", "_NET_WM_PID"});
}

}  // namespace

std::optional<std::vector<X11ClientWindow>> x11ClientWindows(X11Connection& x) {
    if (x.hasError()) return std::nullopt;
    internAtoms(x);
    xcb_connection_t* c = x.connection();
    std::vector<xcb_window_t> clients;
    if (const auto list =
            takeProperty(c, requestProperty(c, x.root(), x.atom("_NET_CLIENT_LIST")))) {
        for (const auto w : list->values32()) clients.push_back(w);
    } else {
        const auto tree =
            take<xcb_query_tree_reply_t>(c, xcb_query_tree(c, x.root()), xcb_query_tree_reply);
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // Top of the stack first, as a window manager's list of the front windows would be.
        for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
            clients.push_back(children[i]);
    }
    // All requests go out before the first reply is awaited. Merging the two loops would bring
    // back a wait for every window.
    std::vector<Requests> requests;
    requests.reserve(clients.size());
    for (const auto w : clients) requests.push_back(request(x, w));
    std::vector<X11ClientWindow> windows;
    for (const auto& r : requests)
        if (auto window = collect(x, r)) windows.push_back(std::move(*window));
    // A connection lost midway leaves replies missing, which collect takes for vanished windows.
    // This check keeps a truncated list from passing as a complete one.
    if (x.hasError()) return std::nullopt;
    return windows;
}

std::optional<X11ClientWindow> x11ClientWindow(X11Connection& x, std::uint32_t window) {
    if (x.hasError()) return std::nullopt;
    internAtoms(x);
    return collect(x, request(x, window));
}

bool x11ProcessHasEnded(std::uint32_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!stat || !std::getline(stat, line)) return true;
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows the
    // last closing one.
    const auto close = line.rfind(')');
    // Expects a blank and the state letter after the parenthesis. In "812 (a) b) Z 1" close is 9
    // and the state at 11 is 'Z', a zombie. A line too short to hold a state counts as still
    // running.
    if (close == std::string::npos || close + 2 >= line.size()) return false;
    const char state = line[close + 2];
    return state == 'Z' || state == 'X';
}

std::optional<std::string> x11ProcessName(std::uint32_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    // getline drops the newline that ends comm, so an empty name here means there is nothing to
    // show.
    if (!comm || !std::getline(comm, name) || name.empty()) return std::nullopt;
    return name;
}

}  // namespace vexelo
