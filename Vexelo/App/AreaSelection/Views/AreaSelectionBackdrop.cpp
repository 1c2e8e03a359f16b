/*
 * Asks the X server whether a compositing manager runs and, only when none does, copies the given
 * area of the root window into a QImage. Both entry points open their own connection for the call,
 * and a failure yields false or no picture.
 */
#include "Vexelo/App/AreaSelection/Views/AreaSelectionBackdrop.h"

#include <algorithm>
#include <memory>

#include "Vexelo/Platform/X11/X11Connection.h"
#include "Vexelo/Platform/X11/X11Grab.h"

namespace vexelo {

namespace {

bool compositorOn(X11Connection& x) {
    // A compositing manager owns _NET_WM_CM_S<screen>; the default screen is the first here.
    const xcb_atom_t selection = x.atom("_NET_WM_CM_S0");
    if (selection == XCB_ATOM_NONE) return false;
    const auto cookie = xcb_get_selection_owner(x.connection(), selection);
    std::unique_ptr<xcb_get_selection_owner_reply_t, X11Free> reply(
        xcb_get_selection_owner_reply(x.connection(), cookie, nullptr));
    // A failed request has no reply and counts as no compositor, as does a selection without an
    // owner.
    return reply && reply->owner != XCB_WINDOW_NONE;
}

}  // namespace

bool areaSelectionCompositorRunning() {
    const auto x = X11Connection::open();
    return x && compositorOn(*x);
}

std::optional<QImage> areaSelectionBackdrop(const AreaRect& frame) {
    const auto x = X11Connection::open();
    if (!x || compositorOn(*x)) return std::nullopt;
    const auto grabbed =
        x11GrabRootArea(*x, int(frame.x), int(frame.y), int(frame.width), int(frame.height));
    if (!grabbed || grabbed->width <= 0 || grabbed->height <= 0) return std::nullopt;
    QImage image(grabbed->width, grabbed->height, QImage::Format_RGB32);
    // Source rows lie end to end, so at a width of 100 row 2 starts at element 200; scanLine gives
    // the matching start in the image.
    for (int row = 0; row < grabbed->height; ++row)
        std::copy_n(grabbed->pixels.data() + std::size_t(row) * grabbed->width, grabbed->width,
                    reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
    return image;
}

}  // namespace vexelo
