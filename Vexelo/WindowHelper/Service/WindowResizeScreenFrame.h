#pragma once

// One screen as the window helper sizes windows on it, and the rules that pick a window's screen,
// size a preset on it and centre a window in it. Every rectangle here is in global points with
// the origin at the top-left corner of the primary screen, as window frames are.

#include <cstddef>
#include <optional>
#include <vector>

#include "Vexelo/Protocol/WindowHelper/WindowHelperMessages.h"

namespace vexelo {

struct WindowHelperPoint {
    double x = 0;
    double y = 0;
    bool operator==(const WindowHelperPoint&) const = default;
};

struct WindowResizeScreenFrame {
    // The screen's whole area.
    WindowResizeRect frame;
    // The part that panels and docks leave free.
    WindowResizeRect visibleFrame;

    bool operator==(const WindowResizeScreenFrame&) const = default;

    // The screen holding most of the window, else the one whose centre is nearest; the earlier
    // screen on a tie. Nothing for an empty list.
    static std::optional<std::size_t> bestScreenIndex(
        const std::vector<WindowResizeScreenFrame>& screens, const WindowResizeRect& windowFrame);
    // The whole-point origin that centres `size` in the visible frame, kept inside it where it
    // fits and on its top or left edge where it does not.
    static WindowHelperPoint centeredOrigin(WindowResizeSize size,
                                            const WindowResizeRect& visibleFrame);
};

// The largest 16:9 or 9:16 size of whole points that fits width by height (each at least 1).
WindowResizeSize windowResizeFit16x9(double width, double height);
WindowResizeSize windowResizeFit9x16(double width, double height);

// A preset's size on a screen of this visible frame; without a screen, the preset's own size.
WindowResizeSize windowResizePresetSize(WindowResizePreset preset,
                                        const std::optional<WindowResizeRect>& visibleFrame);

}  // namespace vexelo
