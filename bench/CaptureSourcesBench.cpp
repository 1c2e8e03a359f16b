// The capture source list on a private Xvfb with 40 client windows: building the lists as a
// refresh does (content, screens, rules, a minimised look-up per window) against a bare read of
// the client list, and one display thumbnail (fresh content, grab, scale to 260 pixels wide)
// against a bare grab of the same screen.

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchUtil.h"
#include "Vexelo/Capture/Sources/CaptureSourceProvider.h"
#include "Vexelo/Capture/Sources/CaptureSourceRules.h"
#include "Vexelo/Capture/Sources/X11CaptureSourcePlatform.h"
#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Grab.h"
#include "Vexelo/Platform/X11/X11WindowList.h"
#include "XvfbServer.h"

namespace vexelo {
namespace {

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    auto* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The windows live as long as the connection returned.
xcb_connection_t* addWindows(const std::string& display, int count) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    std::vector<xcb_window_t> clients;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_generate_id(c);
        const std::uint32_t values[] = {0x336699u + std::uint32_t(i), 1};
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, std::int16_t(i * 20),
                          std::int16_t(i * 10), 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT,
                          values);
        const std::string title = "Window number " + std::to_string(i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_NAME"),
                            internAtom(c, "UTF8_STRING"), 8, std::uint32_t(title.size()),
                            title.data());
        const std::string wmClass = std::string("app\0App\0", 8);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                            std::uint32_t(wmClass.size()), wmClass.data());
        const auto pid = std::uint32_t(getpid());
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, internAtom(c, "_NET_WM_PID"),
                            XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(c, w);
        clients.push_back(w);
    }
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen->root, internAtom(c, "_NET_CLIENT_LIST"),
                        XCB_ATOM_WINDOW, 32, std::uint32_t(clients.size()), clients.data());
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return c;
}

int run() {
    test::ensureQtCoreApplication();
    const auto server = test::XvfbServer::start();
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    constexpr int windowCount = 40;
    xcb_connection_t* scene = addWindows(server->display(), windowCount);
    const auto x = X11Connection::open(server->display());
    auto platform = std::make_shared<X11CaptureSourcePlatform>(server->display(), "Vexelo");
    auto provider = CaptureSourceProvider::create(platform);
    constexpr int runs = 30;

    std::size_t listed = 0;
    const double bareList = bench::bestSeconds(runs, [&] { bench::keep(x11ClientWindows(*x)); });
    const double fullList = bench::bestSeconds(runs, [&] {
        const auto content = platform->shareableContent();
        const auto screens = platform->screens();
        const auto displays = captureDisplayItems(*content, screens);
        CaptureWindowLookups lookups{
            [&](const ShareableWindow& w) { return platform->isWindowMinimized(w); },
            [&](std::uint32_t id) { return platform->windowServerKnows(id); }};
        const auto windows = captureWindowItems(*content, platform->screens(), "Vexelo", lookups);
        listed = windows.size();
        bench::keep(displays);
    });

    CaptureSourceItem display;
    display.id = CaptureSourceType::display(platform->screens().at(0).number.value());
    display.frame = {0, 0, test::XvfbServer::width, test::XvfbServer::height};
    const double bareGrab = bench::bestSeconds(runs, [&] {
        bench::keep(x11GrabRootArea(*x, 0, 0, test::XvfbServer::width, test::XvfbServer::height));
    });
    const double thumbnail =
        bench::bestSeconds(runs, [&] { bench::keep(provider->captureThumbnail(display)); });

    std::printf(
        "source list, %d windows (%zu listed): %.3f ms; bare client list read %.3f ms; "
        "ratio %.1fx\n",
        windowCount, listed, fullList * 1e3, bareList * 1e3, fullList / bareList);
    std::printf("display thumbnail %dx%d -> 260 wide: %.3f ms; bare grab %.3f ms; ratio %.2fx\n",
                test::XvfbServer::width, test::XvfbServer::height, thumbnail * 1e3, bareGrab * 1e3,
                thumbnail / bareGrab);
    xcb_disconnect(scene);
    return 0;
}

}  // namespace
}  // namespace vexelo

int main() {
    return vexelo::run();
}
