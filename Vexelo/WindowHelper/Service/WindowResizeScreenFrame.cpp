/*
 * Works out screen geometry from plain numbers, with no shared state and no calls to the window
 * system. A window's frame selects a screen by overlap, or by distance when nothing overlaps; a
 * visible frame then bounds a preset's size and centres a window. The preset rules use the two
 * ratio fits when the fixed size does not fit. Sizes are rounded down so that they stay inside the
 * space they were given.
 */
#include "Vexelo/WindowHelper/Service/WindowResizeScreenFrame.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

namespace {

double intersectionArea(const WindowResizeRect& a, const WindowResizeRect& b) {
    const double width = std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x);
    const double height = std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y);
    // Both sides are tested because two negative ones, from rectangles apart on both axes, would
    // multiply to a positive area. Rectangles that only touch have no overlap.
    return width > 0 && height > 0 ? width * height : 0;
}

double centreDistance(const WindowResizeRect& a, const WindowResizeRect& b) {
    return std::hypot((a.x + a.width / 2) - (b.x + b.width / 2),
                      (a.y + a.height / 2) - (b.y + b.height / 2));
}

// Along one axis: the frame's minimum, its length and the window's length.
double centeredCoordinate(double minimum, double length, double size) {
    // Centring 1280 in a length of 1920 from 0 gives 960 - 640 = 320. A size of 2000 gives -40,
    // which is raised to the minimum, 0; the upper bound is never allowed below that minimum.
    const double maximum = minimum + length;
    const double middle = minimum + length / 2;
    return std::round(
        std::min(std::max(middle - size / 2, minimum), std::max(minimum, maximum - size)));
}

}  // namespace

std::optional<std::size_t> WindowResizeScreenFrame::bestScreenIndex(
    const std::vector<WindowResizeScreenFrame>& screens, const WindowResizeRect& windowFrame) {
    if (screens.empty()) return std::nullopt;
    std::size_t best = 0;
    double bestArea = -1;
    for (std::size_t i = 0; i < screens.size(); ++i) {
        const double area = intersectionArea(screens[i].frame, windowFrame);
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    // Nothing overlaps the window, as can happen after a monitor is unplugged, so the distance
    // between centres decides.
    if (bestArea > 0) return best;
    std::size_t nearest = 0;
    double nearestDistance = centreDistance(screens[0].frame, windowFrame);
    for (std::size_t i = 1; i < screens.size(); ++i) {
        const double distance = centreDistance(screens[i].frame, windowFrame);
        if (distance < nearestDistance) {
            nearest = i;
            nearestDistance = distance;
        }
    }
    return nearest;
}

WindowHelperPoint WindowResizeScreenFrame::centeredOrigin(WindowResizeSize size,
                                                          const WindowResizeRect& visibleFrame) {
    return {centeredCoordinate(visibleFrame.x, visibleFrame.width, size.width),
            centeredCoordinate(visibleFrame.y, visibleFrame.height, size.height)};
}

WindowResizeSize windowResizeFit16x9(double width, double height) {
    // The lower bound follows the floor, so a height of 0 or 0.5 counts as 1.
    const double h = std::max(std::floor(height), 1.0);
    const double w = std::max(std::floor(width), 1.0);
    // The width that the full height calls for. In 1000x700 it is 1244, which is too wide, so the
    // width leads and the result is 1000x562.
    const double fitted = std::floor(16 * h / 9);
    if (w >= fitted) return {fitted, h};
    return {w, std::floor(9 * w / 16)};
}

WindowResizeSize windowResizeFit9x16(double width, double height) {
    const double h = std::max(std::floor(height), 1.0);
    const double w = std::max(std::floor(width), 1.0);
    // For 1920x1053 this gives 592, and the result is 592x1053.
    const double fitted = std::floor(9 * h / 16);
    if (w >= fitted) return {fitted, h};
    return {w, std::floor(16 * w / 9)};
}

WindowResizeSize windowResizePresetSize(WindowResizePreset preset,
                                        const std::optional<WindowResizeRect>& visibleFrame) {
    using P = WindowResizePreset;
    if (!visibleFrame) {
        switch (preset) {
            case P::hd720p:
                return {1280, 720};
            case P::fullHD1080p:
                return {1920, 1080};
            case P::portrait720p:
            case P::maxPortrait9x16:
                return {720, 1280};
            case P::square1080p:
                return {1080, 1080};
        }
    }
    // The zeros are used only for a value outside the enumeration, which leaves the switch above
    // without returning and reaches the last line.
    const double w = visibleFrame ? visibleFrame->width : 0;
    const double h = visibleFrame ? visibleFrame->height : 0;
    switch (preset) {
        case P::hd720p:
            return w >= 1280 && h >= 720 ? WindowResizeSize{1280, 720} : windowResizeFit16x9(w, h);
        case P::fullHD1080p:
            return w >= 1920 && h >= 1080 ? WindowResizeSize{1920, 1080}
                                          : windowResizeFit16x9(w, h);
        case P::portrait720p:
            return w >= 720 && h >= 1280 ? WindowResizeSize{720, 1280} : windowResizeFit9x16(w, h);
        case P::maxPortrait9x16:
            return windowResizeFit9x16(w, h);
        // A visible frame of 1920x1040 gives a side of 1040.
        case P::square1080p: {
            // The nearest square the screen holds.
            const double side =
                std::min({1080.0, std::max(std::floor(w), 1.0), std::max(std::floor(h), 1.0)});
            return {side, side};
        }
    }
    return {1280, 720};
}

}  // namespace vexelo
