// The capture source list on a private Xvfb with 40 client windows: building the lists as a
// refresh does (content, screens, rules, a minimised look-up per window) against a bare read of
// the client list, and one display thumbnail (fresh content, grab, scale to 260 pixels wide)
// against a bare grab of the same screen.

#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "BenchClientWindows.h"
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

// The server is declared first and so destroyed last, after the connection, platform and provider
// that were opened on its display.
int run() {
    test::ensureQtCoreApplication();
    const auto server = test::XvfbServer::start();
    // The 1 returned here becomes the exit status through main, so a script can tell a failed
    // start from a finished run.
    if (!server) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    constexpr int windowCount = 40;
    // The windows belong to this separate client connection. An X server normally destroys a
    // client's windows when it disconnects, so the connection has to stay open until both list
    // measurements are done.
    xcb_connection_t* scene =
        bench::addClientWindows(server->display(), windowCount, "Window number ");
    const auto x = X11Connection::open(server->display());
    auto platform = std::make_shared<X11CaptureSourcePlatform>(server->display(), "Vexelo");
    auto provider = CaptureSourceProvider::create(platform);
    constexpr int runs = 30;

    // The timed lambda overwrites this on each run, so the last run's count is printed beside
    // windowCount and shows how many windows passed the rules.
    std::size_t listed = 0;
    const double bareList = bench::bestSeconds(runs, [&] { bench::keep(x11ClientWindows(*x)); });
    const double fullList = bench::bestSeconds(runs, [&] {
        const auto content = platform->shareableContent();
        const auto screens = platform->screens();
        const auto displays = captureDisplayItems(*content, screens);
        // The callbacks are rebuilt in each run, so their construction is part of the timed cost.
        CaptureWindowLookups lookups{
            [&](const ShareableWindow& w) { return platform->isWindowMinimized(w); },
            [&](std::uint32_t id) { return platform->windowServerKnows(id); }};
        const auto windows = captureWindowItems(*content, platform->screens(), "Vexelo", lookups);
        listed = windows.size();
        bench::keep(displays);
    });

    // The item is filled by hand with the server's full size, so the thumbnail and the bare grab
    // cover the same area. A first screen with a number has to exist.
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
