#include "Vexelo/Platform/X11/X11KeyboardFocus.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// The input focus values that name no window.
constexpr xcb_window_t noFocus = 0;
constexpr xcb_window_t focusFollowsPointer = 1;
// Window managers nest a client a level or two below its frame.
constexpr int mostAncestors = 32;

std::optional<std::uint32_t> pidOf(const std::optional<X11Property>& property) {
    if (!property) return std::nullopt;
    const auto values = property->values32();
    if (values.empty() || values.front() == 0) return std::nullopt;
    return values.front();
}

struct TopLevel {
    xcb_window_t window = 0;
    bool viewable = false;
    X11WindowRect rect;
    std::optional<std::uint32_t> pid;
};

// The root's children with their places and the pid of their client: the window's own, or for
// a window manager's frame, that of the first child that has one.
std::optional<std::vector<TopLevel>> topLevels(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_atom_t pidAtom = x.atom("_NET_WM_PID");
    const auto tree =
        takeX11Reply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, x.root()), xcb_query_tree_reply);
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t pid;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<Requests> requests;
    requests.reserve(std::size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        requests.push_back(
            {xcb_get_window_attributes(c, children[i]), xcb_get_geometry(c, children[i]),
             requestProperty(c, children[i], pidAtom), xcb_query_tree(c, children[i])});

    std::vector<TopLevel> windows;
    std::vector<std::vector<xcb_window_t>> inner;
    for (int i = 0; i < count; ++i) {
        const Requests& r = requests[std::size_t(i)];
        const auto attributes = takeX11Reply<xcb_get_window_attributes_reply_t>(
            c, r.attributes, xcb_get_window_attributes_reply);
        const auto geometry =
            takeX11Reply<xcb_get_geometry_reply_t>(c, r.geometry, xcb_get_geometry_reply);
        const auto pid = pidOf(takeProperty(c, r.pid));
        const auto subtree = takeX11Reply<xcb_query_tree_reply_t>(c, r.tree, xcb_query_tree_reply);
        TopLevel window;
        window.window = children[i];
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (geometry)
            window.rect = {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width};
        window.pid = pid;
        std::vector<xcb_window_t> below;
        if (!pid && subtree) {
            const xcb_window_t* grandchildren = xcb_query_tree_children(subtree.get());
            below.assign(grandchildren,
                         grandchildren + xcb_query_tree_children_length(subtree.get()));
        }
        windows.push_back(window);
        inner.push_back(std::move(below));
    }

    // Frames: the client's pid, one more round trip for all of them.
    std::vector<std::vector<xcb_get_property_cookie_t>> pidRequests(inner.size());
    for (std::size_t i = 0; i < inner.size(); ++i)
        for (const xcb_window_t child : inner[i])
            pidRequests[i].push_back(requestProperty(c, child, pidAtom));
    for (std::size_t i = 0; i < inner.size(); ++i)
        for (const auto cookie : pidRequests[i]) {
            const auto pid = pidOf(takeProperty(c, cookie));
            if (!windows[i].pid && pid) windows[i].pid = pid;
        }
    return windows;
}

// The root's child that holds `window`, or nothing.
std::optional<xcb_window_t> topLevelOf(X11Connection& x, xcb_window_t window,
                                       const std::vector<TopLevel>& windows) {
    xcb_connection_t* c = x.connection();
    for (int step = 0; step < mostAncestors && window != noFocus && window != x.root(); ++step) {
        if (std::any_of(windows.begin(), windows.end(),
                        [&](const TopLevel& w) { return w.window == window; }))
            return window;
        const auto tree = takeX11Reply<xcb_query_tree_reply_t>(c, xcb_query_tree(c, window),
                                                               xcb_query_tree_reply);
        if (!tree) return std::nullopt;
        window = tree->parent;
    }
    return std::nullopt;
}

}  // namespace

std::optional<X11KeyboardFocus> x11KeyboardFocus(X11Connection& x, std::uint32_t pid) {
    if (x.hasError()) return std::nullopt;
    x.internAtoms({"_NET_ACTIVE_WINDOW", "_NET_WM_PID"});
    xcb_connection_t* c = x.connection();
    const auto activeCookie = requestProperty(c, x.root(), x.atom("_NET_ACTIVE_WINDOW"));
    const auto focusCookie = xcb_get_input_focus(c);
    const auto active = takeProperty(c, activeCookie);
    const auto focus =
        takeX11Reply<xcb_get_input_focus_reply_t>(c, focusCookie, xcb_get_input_focus_reply);
    const auto windows = topLevels(x);
    if (!windows || x.hasError()) return std::nullopt;

    X11KeyboardFocus result;
    for (const TopLevel& window : *windows)
        if (window.viewable && window.pid == pid) result.ownWindows.push_back(window.rect);

    // A window manager says which client is active; the server's focus may then be on its
    // frame or a window of its own.
    xcb_window_t focused = noFocus;
    if (active) {
        const auto values = active->values32();
        if (!values.empty()) focused = values.front();
    }
    if (focused == noFocus && focus && focus->focus != focusFollowsPointer) focused = focus->focus;
    if (focused == noFocus || focused == focusFollowsPointer) return result;
    const auto top = topLevelOf(x, focused, *windows);
    if (!top) return result;
    for (const TopLevel& window : *windows) {
        if (window.window != *top || !window.viewable) continue;
        result.focusedWindow = window.rect;
        result.focusedIsOwn = window.pid == pid;
    }
    return result;
}

}  // namespace vexelo
