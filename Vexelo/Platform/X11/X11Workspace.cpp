/*
 * Answers two questions about the session, which application is in front and which windows are on
 * screen, over one connection that the workspace owns. open interns the atoms once, and both
 * queries then look them up by name. Each query first reads a property of the root window to learn
 * the window ids, then sends its requests per window together and reads the replies afterwards.
 * Windows can vanish between those steps, so a missing attributes reply is treated as a window
 * that is gone and not as a failure.
 */
#include "Vexelo/Platform/X11/X11Workspace.h"

#include <fstream>
#include <string_view>

#include "Vexelo/Foundation/UTF8.h"
#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

// Covers each name passed to atom() below, including those in typeLayers; extend it together with
// them.
const std::vector<std::string> workspaceAtoms = {
    "_NET_ACTIVE_WINDOW",
    "_NET_CLIENT_LIST_STACKING",
    "_NET_WM_PID",
    "_NET_WM_NAME",
    "UTF8_STRING",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_STATE",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_STATE_ABOVE",
    "_NET_WM_STATE_BELOW",
    "_NET_WM_WINDOW_TYPE_DESKTOP",
    "_NET_WM_WINDOW_TYPE_DOCK",
    "_NET_WM_WINDOW_TYPE_TOOLBAR",
    "_NET_WM_WINDOW_TYPE_MENU",
    "_NET_WM_WINDOW_TYPE_UTILITY",
    "_NET_WM_WINDOW_TYPE_SPLASH",
    "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU",
    "_NET_WM_WINDOW_TYPE_POPUP_MENU",
    "_NET_WM_WINDOW_TYPE_COMBO",
    "_NET_WM_WINDOW_TYPE_TOOLTIP",
    "_NET_WM_WINDOW_TYPE_NOTIFICATION",
    "_NET_WM_WINDOW_TYPE_DND",
};

// Layers in the spirit of the platform's window levels; callers only tell 0 from the rest.
constexpr std::int64_t floatingLayer = 3;
constexpr std::int64_t dockLayer = 20;
constexpr std::int64_t notificationLayer = 23;
constexpr std::int64_t tooltipLayer = 25;
constexpr std::int64_t popUpMenuLayer = 101;
constexpr std::int64_t dragLayer = 500;
// Negative, yet still different from 0, so that a window kept below the others is not taken for a
// normal one.
constexpr std::int64_t belowLayer = -1;

struct TypeLayer {
    std::string_view type;
    std::int64_t layer;
};
// Types without an entry, such as normal and dialog, leave the layer at 0. No entry may itself map
// to 0, since onScreenWindows reads 0 as "no layer chosen yet". The desktop type is absent because
// those windows are dropped altogether.
constexpr TypeLayer typeLayers[] = {
    {"_NET_WM_WINDOW_TYPE_DOCK", dockLayer},
    {"_NET_WM_WINDOW_TYPE_TOOLBAR", floatingLayer},
    {"_NET_WM_WINDOW_TYPE_MENU", floatingLayer},
    {"_NET_WM_WINDOW_TYPE_UTILITY", floatingLayer},
    {"_NET_WM_WINDOW_TYPE_SPLASH", floatingLayer},
    {"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", popUpMenuLayer},
    {"_NET_WM_WINDOW_TYPE_POPUP_MENU", popUpMenuLayer},
    {"_NET_WM_WINDOW_TYPE_COMBO", popUpMenuLayer},
    {"_NET_WM_WINDOW_TYPE_TOOLTIP", tooltipLayer},
    {"_NET_WM_WINDOW_TYPE_NOTIFICATION", notificationLayer},
    {"_NET_WM_WINDOW_TYPE_DND", dragLayer},
};

std::string textOf(const X11Property& property) {
    std::string text(property.bytes.begin(), property.bytes.end());
    // Some clients end their names with a terminating zero.
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

// A missing property and one without values both give nothing, so callers need a single check.
// Only the first value counts; any further ones are ignored.
std::optional<std::uint32_t> firstValue(const std::optional<X11Property>& property) {
    if (!property) return std::nullopt;
    const auto values = property->values32();
    if (values.empty()) return std::nullopt;
    return values.front();
}

// Gives nothing when the process has ended or its name cannot be read; the caller still keeps the
// pid.
std::optional<std::string> processName(std::uint32_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    if (!comm || !std::getline(comm, name) || name.empty()) return std::nullopt;
    return name;
}

}  // namespace

// The atoms are interned before the object exists, so no query can run without them.
std::unique_ptr<X11Workspace> X11Workspace::open(const std::string& displayName) {
    auto x = X11Connection::open(displayName);
    if (!x) return nullptr;
    x->internAtoms(workspaceAtoms);
    return std::unique_ptr<X11Workspace>(new X11Workspace(std::move(x)));
}

X11Workspace::X11Workspace(std::unique_ptr<X11Connection> x) : m_x(std::move(x)) {}

// Defined here because the header only declares X11Connection, and unique_ptr needs the complete
// type to delete it.
X11Workspace::~X11Workspace() = default;

bool X11Workspace::isConnected() const {
    return !m_x->hasError();
}

std::optional<X11ActiveApplication> X11Workspace::activeApplication() {
    xcb_connection_t* c = m_x->connection();
    const auto active = firstValue(
        takeProperty(c, requestProperty(c, m_x->root(), m_x->atom("_NET_ACTIVE_WINDOW"))));
    // The property can exist and hold no window, which is how a window manager says that nothing
    // is active.
    if (!active || *active == XCB_WINDOW_NONE) return std::nullopt;

    const xcb_window_t window = *active;
    // The id had to be awaited, but these three requests do not depend on each other and share one
    // wait. The attributes serve only to prove that the window still exists, and the check comes
    // after all three replies are taken so that none stays queued.
    const auto attributesCookie = xcb_get_window_attributes(c, window);
    const auto classCookie = requestProperty(c, window, XCB_ATOM_WM_CLASS);
    const auto pidCookie = requestProperty(c, window, m_x->atom("_NET_WM_PID"));
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, attributesCookie, &error));
    std::free(error);
    const auto wmClass = takeProperty(c, classCookie);
    const auto pid = firstValue(takeProperty(c, pidCookie));
    // A stale active window: its application is gone.
    if (!attributes) return std::nullopt;

    X11ActiveApplication app;
    if (wmClass) {
        // "instance\0class\0"
        const std::string text(wmClass->bytes.begin(), wmClass->bytes.end());
        const std::string instance = text.substr(0, text.find('\0'));
        // For "editor\0Editor\0" classStart is 6 and the class "Editor". For "editor\0\0", or
        // "editor" without a zero, the class is empty and the instance "editor" is used instead.
        const auto classStart = text.find('\0');
        std::string className =
            classStart == std::string::npos ? std::string() : text.substr(classStart + 1);
        className = className.substr(0, className.find('\0'));
        if (!className.empty())
            app.wmClass = className;
        else if (!instance.empty())
            app.wmClass = instance;
    }
    if (pid && *pid != 0) {
        app.pid = *pid;
        app.processName = processName(*pid);
    }
    return app;
}

std::optional<std::vector<X11WindowEntry>> X11Workspace::onScreenWindows() {
    xcb_connection_t* c = m_x->connection();
    std::vector<xcb_window_t> stacking;  // bottom to top
    if (const auto clients = takeProperty(
            c, requestProperty(c, m_x->root(), m_x->atom("_NET_CLIENT_LIST_STACKING")))) {
        for (const auto w : clients->values32()) stacking.push_back(w);
    } else {
        // Reached when the root has no stacking list, as without a window manager.
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(c, xcb_query_tree(c, m_x->root()), &error));
        std::free(error);
        if (!tree) return std::nullopt;
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        // The server lists children bottom to top, the same order as the property, so both sources
        // can be reversed alike below.
        stacking.assign(children, children + xcb_query_tree_children_length(tree.get()));
    }

    // One window's pending requests; the loop below redeems each cookie exactly once.
    struct Cookies {
        xcb_window_t window;
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_property_cookie_t pid, type, state, netName, name;
    };
    std::vector<Cookies> requests;
    // Walks the stack from its top, which makes the result run front to back. The replies are read
    // in the same order, so no sorting is needed later.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)
        requests.push_back({*it, xcb_get_window_attributes(c, *it),
                            requestProperty(c, *it, m_x->atom("_NET_WM_PID")),
                            requestProperty(c, *it, m_x->atom("_NET_WM_WINDOW_TYPE")),
                            requestProperty(c, *it, m_x->atom("_NET_WM_STATE")),
                            requestProperty(c, *it, m_x->atom("_NET_WM_NAME")),
                            requestProperty(c, *it, XCB_ATOM_WM_NAME)});

    std::vector<X11WindowEntry> windows;
    for (const auto& request : requests) {
        xcb_generic_error_t* error = nullptr;
        X11Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, request.attributes, &error));
        std::free(error);
        const auto pid = firstValue(takeProperty(c, request.pid));
        const auto types = takeProperty(c, request.type);
        const auto states = takeProperty(c, request.state);
        const auto netName = takeProperty(c, request.netName);
        const auto name = takeProperty(c, request.name);
        // Comes after all six replies are taken, since skipping earlier would leave some queued.
        // Viewable means that the window and all its ancestors are mapped, so the children of an
        // unmapped frame drop out too.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;

        X11WindowEntry entry;
        bool isDesktop = false;
        if (types) {
            // A window may list several types in order of preference, and the first one with a
            // known layer wins: with TOOLBAR before DOCK the layer becomes 3 and stays 3. The
            // desktop type counts wherever it stands in the list.
            for (const auto type : types->values32()) {
                if (type == m_x->atom("_NET_WM_WINDOW_TYPE_DESKTOP")) isDesktop = true;
                for (const auto& known : typeLayers)
                    if (type == m_x->atom(std::string(known.type)) && entry.layer == 0)
                        entry.layer = known.layer;
            }
        }
        if (isDesktop) continue;
        // Windows that bypass the window manager are mostly menus and other pop-ups, and many set
        // no type. One with a known type keeps that layer, so a tooltip stays at 25 and does not
        // become 101.
        if (attributes->override_redirect && entry.layer == 0) entry.layer = popUpMenuLayer;
        bool isHidden = false;
        // The states come last and move only windows still at 0: a normal window kept above gets
        // 3, while a dock kept above stays at 20. If both ABOVE and BELOW are set, the one listed
        // first decides.
        if (states) {
            for (const auto state : states->values32()) {
                if (state == m_x->atom("_NET_WM_STATE_HIDDEN")) isHidden = true;
                if (state == m_x->atom("_NET_WM_STATE_ABOVE") && entry.layer == 0)
                    entry.layer = floatingLayer;
                if (state == m_x->atom("_NET_WM_STATE_BELOW") && entry.layer == 0)
                    entry.layer = belowLayer;
            }
        }
        // A window can be viewable to the server and still be marked hidden by the window manager,
        // for example when minimised, so the map state alone is not enough.
        if (isHidden) continue;

        if (pid) entry.pid = *pid;
        // _NET_WM_NAME is UTF-8 by definition and is used as it is. WM_NAME names its encoding in
        // its type, and only STRING, which is Latin-1, gets converted.
        if (netName)
            entry.name = textOf(*netName);
        else if (name)
            entry.name =
                name->type == XCB_ATOM_STRING ? latin1ToUTF8(textOf(*name)) : textOf(*name);
        windows.push_back(std::move(entry));
    }
    return windows;
}

}  // namespace vexelo
