#pragma once

// Still pictures of the screen: a window alone (through the Composite extension, covered parts
// included; without it, what of the window lies on the screen) or an area of the root window.

#include <cstdint>
#include <optional>
#include <vector>

namespace vexelo {

class X11Connection;

struct X11Image {
    int width = 0;
    int height = 0;
    // 0xFFRRGGBB, row by row from the top.
    std::vector<std::uint32_t> pixels;
};

// Nothing when the window is gone, not viewable, or its pixels are in a form this does not read.
// Without Composite, parts of the window beyond the screen's edges are black.
std::optional<X11Image> x11GrabWindow(X11Connection& x, std::uint32_t window);

// The area in root coordinates, clipped to the screen; nothing when nothing of it is on it.
std::optional<X11Image> x11GrabRootArea(X11Connection& x, int left, int top, int width, int height);

}  // namespace vexelo
