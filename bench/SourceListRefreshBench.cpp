// An agent's source listing on a private Xvfb with 50 client windows: the recording window's
// refresh of the source list (from the main thread to the applied lists) with the snapshots the
// listing answers with, against the bare XCB queries such a listing needs: one connection, the
// client list, each window's attributes, geometry, position and its name, class, process and
// state properties, and the RandR monitors. Runs alternate; the best of each is kept.

#include <unistd.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <QEventLoop>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "BenchClientWindows.h"
#include "BenchUtil.h"
#include "Vexelo/Capture/Engine/AgentRecordingConfiguration.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

// What a listing must ask the server, pipelined on one fresh connection.
std::size_t bareQueries(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const char* names[] = {"_NET_CLIENT_LIST", "_NET_WM_NAME", "_NET_WM_STATE", "WM_STATE",
                           "_NET_WM_PID"};
    xcb_intern_atom_cookie_t atomCookies[5];
    for (int i = 0; i < 5; ++i)
        atomCookies[i] = xcb_intern_atom(c, 0, std::uint16_t(std::strlen(names[i])), names[i]);
    xcb_atom_t atoms[5];
    for (int i = 0; i < 5; ++i) {
        auto* reply = xcb_intern_atom_reply(c, atomCookies[i], nullptr);
        atoms[i] = reply ? reply->atom : 0;
        std::free(reply);
    }
    auto* monitors = xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, root, 1), nullptr);
    std::free(monitors);
    auto* list = xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atoms[0], XCB_ATOM_WINDOW, 0, 1 << 16), nullptr);
    std::vector<xcb_window_t> windows;
    if (list) {
        const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(list));
        windows.assign(ids, ids + xcb_get_property_value_length(list) / 4);
        std::free(list);
    }
    struct Cookies {
        xcb_get_window_attributes_cookie_t attributes;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t position;
        xcb_get_property_cookie_t properties[6];
    };
    std::vector<Cookies> cookies;
    for (const xcb_window_t w : windows) {
        Cookies k{xcb_get_window_attributes(c, w),
                  xcb_get_geometry(c, w),
                  xcb_translate_coordinates(c, w, root, 0, 0),
                  {}};
        const xcb_atom_t props[] = {atoms[1], XCB_ATOM_WM_NAME, atoms[2],
                                    atoms[3], atoms[4],         XCB_ATOM_WM_CLASS};
        for (int i = 0; i < 6; ++i)
            k.properties[i] = xcb_get_property(c, 0, w, props[i], XCB_ATOM_ANY, 0, 1 << 12);
        cookies.push_back(k);
    }
    std::size_t answered = 0;
    for (const Cookies& k : cookies) {
        auto* a = xcb_get_window_attributes_reply(c, k.attributes, nullptr);
        auto* g = xcb_get_geometry_reply(c, k.geometry, nullptr);
        auto* p = xcb_translate_coordinates_reply(c, k.position, nullptr);
        answered += a && g && p;
        std::free(a);
        std::free(g);
        std::free(p);
        for (const auto& cookie : k.properties)
            std::free(xcb_get_property_reply(c, cookie, nullptr));
    }
    xcb_disconnect(c);
    return answered;
}

int run() {
    test::ensureQtCoreApplication();
    const auto server = test::XvfbServer::start();
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    constexpr int windowCount = 50;
    xcb_connection_t* scene =
        bench::addClientWindows(server->display(), windowCount, "Agent window ");
    auto provider = CaptureSourceProvider::create(
        std::make_shared<X11CaptureSourcePlatform>(server->display(), "Vexelo"));

    std::size_t listed = 0;
    std::size_t answered = 0;
    const auto listing = [&] {
        // The listing ends when its lists are applied on the main thread, not at a poll.
        QEventLoop loop;
        provider->refresh(false, [&] { loop.quit(); });
        loop.exec();
        std::vector<VexelCaptureSourceSnapshot> snapshots;
        for (const auto& item : provider->displays())
            snapshots.push_back(makeCaptureSourceSnapshot(item));
        for (const auto& item : provider->windows())
            snapshots.push_back(makeCaptureSourceSnapshot(item));
        listed = provider->windows().size();
        bench::keep(snapshots);
    };
    const auto bare = [&] { answered = bareQueries(server->display()); };

    constexpr int rounds = 15;
    double bestListing = 1e9;
    double bestBare = 1e9;
    for (int i = 0; i < rounds; ++i) {
        bestBare = std::min(bestBare, bench::bestSeconds(3, bare));
        bestListing = std::min(bestListing, bench::bestSeconds(3, listing));
    }
    std::printf(
        "agent source listing, %d windows (%zu listed): %.3f ms; bare XCB queries (%zu windows "
        "answered) %.3f ms; ratio %.2fx\n",
        windowCount, listed, bestListing * 1e3, answered, bestBare * 1e3, bestListing / bestBare);
    xcb_disconnect(scene);
    return 0;
}

}  // namespace
}  // namespace vexelo

int main() {
    return vexelo::run();
}
