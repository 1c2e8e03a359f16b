/*
 * Asks the server for its monitors over RandR and falls back to one entry covering the whole root
 * screen. x11Monitors tries randrMonitors first, which gives nothing when the extension is absent,
 * too old or silent, and which looks up each monitor's name with a round trip of its own through
 * atomName. The connection is checked before and after that attempt, so a broken connection is not
 * mistaken for a server without RandR.
 */
#include "Vexelo/Platform/X11/X11Screens.h"

#include <xcb/randr.h>

#include <cstdlib>

#include "Vexelo/Platform/X11/X11Connection.h"

namespace vexelo {

namespace {

std::string atomName(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), &error));
    std::free(error);
    if (!reply) return {};
    // The name in the reply has no terminating zero, so its length is passed along.
    return std::string(xcb_get_atom_name_name(reply.get()),
                       xcb_get_atom_name_name_length(reply.get()));
}

std::optional<std::vector<X11Monitor>> randrMonitors(X11Connection& x) {
    xcb_connection_t* c = x.connection();
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(c, &xcb_randr_id);
    if (!extension || !extension->present) return std::nullopt;

    xcb_generic_error_t* error = nullptr;
    X11Reply<xcb_randr_query_version_reply_t> version(
        xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), &error));
    std::free(error);
    // Monitors came with RandR 1.5.
    if (!version || version->major_version < 1 ||
        (version->major_version == 1 && version->minor_version < 5))
        return std::nullopt;

    error = nullptr;
    // The 1 asks for active monitors only.
    X11Reply<xcb_randr_get_monitors_reply_t> reply(
        xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, x.root(), 1), &error));
    std::free(error);
    if (!reply) return std::nullopt;
    std::vector<X11Monitor> monitors;
    for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem;
         xcb_randr_monitor_info_next(&it)) {
        const xcb_randr_monitor_info_t& info = *it.data;
        X11Monitor monitor;
        monitor.number = info.name;
        monitor.name = atomName(c, info.name);
        monitor.x = info.x;
        monitor.y = info.y;
        monitor.width = info.width;
        monitor.height = info.height;
        monitor.primary = info.primary != 0;
        // With B primary, the server's A, B, C becomes B, A, C: the others keep their order.
        if (monitor.primary)
            monitors.insert(monitors.begin(), monitor);
        else
            monitors.push_back(monitor);
    }
    // The list may be empty here; x11Monitors then takes the root screen instead.
    return monitors;
}

}  // namespace

std::optional<std::vector<X11Monitor>> x11Monitors(X11Connection& x) {
    if (x.hasError()) return std::nullopt;
    if (auto monitors = randrMonitors(x); monitors && !monitors->empty()) return monitors;
    if (x.hasError()) return std::nullopt;
    const xcb_screen_t& screen = x.screen();
    return std::vector<X11Monitor>{
        {0, {}, 0, 0, screen.width_in_pixels, screen.height_in_pixels, true}};
}

}  // namespace vexelo
