#include "Vexelo/Platform/X11/X11KeyboardFocus.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// The input focus values that name no window.
constexpr xcb_window_t noFocus = 0;
constexpr xcb_window_t focusFollowsPointer = 1;
// Window managers nest a client a level or two below its frame (a frame, a container, the
// client); a deeper tree is no frame of theirs.
constexpr int mostAncestors = 32;
constexpr int deepestClient = 8;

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

std::vector<xcb_window_t> childrenOf(const X11Reply<xcb_query_tree_reply_t>& tree) {
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + std::max(0, xcb_query_tree_children_length(tree.get()))};
}

// The clients the window manager lists, each taken up to the root's child that holds it: the
// client's pid is its frame's, over any the frame has of its own (the window manager's). A level
// of the walk is one round trip for every client.
void takeListedClients(X11Connection& x, const std::vector<xcb_window_t>& clients,
                       std::vector<TopLevel>& windows) {
    xcb_connection_t* c = x.connection();
    std::map<xcb_window_t, std::size_t> topLevelIndex;
    for (std::size_t i = 0; i < windows.size(); ++i) topLevelIndex[windows[i].window] = i;
    struct Climb {
        std::uint32_t pid;
        xcb_window_t window;
    };
    std::vector<xcb_get_property_cookie_t> pids;
    for (const xcb_window_t client : clients)
        pids.push_back(requestProperty(c, client, x.atom("_NET_WM_PID")));
    std::vector<Climb> climbs;
    for (std::size_t i = 0; i < clients.size(); ++i)
        if (const auto pid = pidOf(takeProperty(c, pids[i]))) climbs.push_back({*pid, clients[i]});
    for (int step = 0; step < mostAncestors && !climbs.empty(); ++step) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const Climb& climb : climbs) trees.push_back(xcb_query_tree(c, climb.window));
        std::vector<Climb> higher;
        for (std::size_t i = 0; i < climbs.size(); ++i) {
            const auto tree =
                takeX11Reply<xcb_query_tree_reply_t>(c, trees[i], xcb_query_tree_reply);
            if (!tree) continue;
            if (tree->parent != x.root()) {
                higher.push_back({climbs[i].pid, tree->parent});
                continue;
            }
            if (const auto found = topLevelIndex.find(climbs[i].window);
                found != topLevelIndex.end())
                windows[found->second].pid = climbs[i].pid;
        }
        climbs = std::move(higher);
    }
}

// Without a list: below each frame, breadth first, the window the manager marked as its client
// (WM_STATE), one round trip a level for all frames.
void takeMarkedClients(X11Connection& x, std::vector<TopLevel>& windows) {
    xcb_connection_t* c = x.connection();
    struct Search {
        std::size_t topLevel;
        xcb_window_t window;
    };
    std::vector<Search> level;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (!windows[i].pid && windows[i].viewable) level.push_back({i, windows[i].window});
    std::vector<bool> found(windows.size(), false);
    for (int depth = 0; depth < deepestClient && !level.empty(); ++depth) {
        std::vector<xcb_query_tree_cookie_t> trees;
        for (const Search& s : level) trees.push_back(xcb_query_tree(c, s.window));
        std::vector<Search> below;
        for (std::size_t i = 0; i < level.size(); ++i)
            for (const xcb_window_t child : childrenOf(
                     takeX11Reply<xcb_query_tree_reply_t>(c, trees[i], xcb_query_tree_reply)))
                below.push_back({level[i].topLevel, child});
        struct Marks {
            xcb_get_property_cookie_t state, pid;
        };
        std::vector<Marks> marks;
        for (const Search& s : below)
            marks.push_back({requestProperty(c, s.window, x.atom("WM_STATE")),
                             requestProperty(c, s.window, x.atom("_NET_WM_PID"))});
        level.clear();
        for (std::size_t i = 0; i < below.size(); ++i) {
            const bool isClient = takeProperty(c, marks[i].state).has_value();
            const auto pid = pidOf(takeProperty(c, marks[i].pid));
            const std::size_t top = below[i].topLevel;
            if (found[top]) continue;
            if (isClient) {
                found[top] = true;
                windows[top].pid = pid;
            } else {
                level.push_back(below[i]);
            }
        }
        std::erase_if(level, [&](const Search& s) { return found[s.topLevel]; });
    }
}

// The root's children, bottom of the stack first, with their places and the pid of their
// client: the window's own, or for a window manager's frame, that of the client inside it.
std::optional<std::vector<TopLevel>> topLevels(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_atom_t pidAtom = x.atom("_NET_WM_PID");
    const auto treeCookie = xcb_query_tree(c, x.root());
    const auto clientsCookie = requestProperty(c, x.root(), x.atom("_NET_CLIENT_LIST"));
    const auto tree = takeX11Reply<xcb_query_tree_reply_t>(c, treeCookie, xcb_query_tree_reply);
    const auto clients = takeProperty(c, clientsCookie);
    if (!tree) return std::nullopt;
    const std::vector<xcb_window_t> children = childrenOf(tree);

    struct Requests {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_get_property_cookie_t pid;
    };
    std::vector<Requests> requests;
    requests.reserve(children.size());
    for (const xcb_window_t child : children)
        requests.push_back({xcb_get_window_attributes(c, child), xcb_get_geometry(c, child),
                            requestProperty(c, child, pidAtom)});

    std::vector<TopLevel> windows;
    windows.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        const Requests& r = requests[i];
        const auto attributes = takeX11Reply<xcb_get_window_attributes_reply_t>(
            c, r.attributes, xcb_get_window_attributes_reply);
        const auto geometry =
            takeX11Reply<xcb_get_geometry_reply_t>(c, r.geometry, xcb_get_geometry_reply);
        TopLevel window;
        window.window = children[i];
        window.viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        if (geometry)
            window.rect = {geometry->x, geometry->y, geometry->width + 2 * geometry->border_width,
                           geometry->height + 2 * geometry->border_width};
        window.pid = pidOf(takeProperty(c, r.pid));
        windows.push_back(window);
    }

    if (clients)
        takeListedClients(x, clients->values32(), windows);
    else
        takeMarkedClients(x, windows);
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
    x.internAtoms({"_NET_ACTIVE_WINDOW", "_NET_WM_PID", "_NET_CLIENT_LIST", "WM_STATE"});
    xcb_connection_t* c = x.connection();
    const auto activeCookie = requestProperty(c, x.root(), x.atom("_NET_ACTIVE_WINDOW"));
    const auto focusCookie = xcb_get_input_focus(c);
    const auto active = takeProperty(c, activeCookie);
    const auto focus =
        takeX11Reply<xcb_get_input_focus_reply_t>(c, focusCookie, xcb_get_input_focus_reply);
    const auto windows = topLevels(x);
    if (!windows || x.hasError()) return std::nullopt;

    X11KeyboardFocus result;
    for (const TopLevel& window : *windows) {
        if (!window.viewable) continue;
        const bool own = window.pid == pid;
        result.windows.push_back({window.rect, own});
        if (own) result.ownWindows.push_back(window.rect);
    }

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
