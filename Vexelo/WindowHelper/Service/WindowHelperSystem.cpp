#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"

#include <algorithm>
#include <cmath>

namespace vexelo {

WindowHelperSystem::~WindowHelperSystem() = default;

namespace {

// X11 coordinates are signed and lengths unsigned 16-bit numbers; a length of 0 is refused.
bool coordinateFits(double value) {
    return std::isfinite(value) && std::round(value) >= -32768 && std::round(value) <= 32767;
}
bool lengthFits(double value) {
    return std::isfinite(value) && std::round(value) >= 1 && std::round(value) <= 32767;
}

// The length on the grid base + n * step nearest `length`.
double allowedLength(double length, double base, double step) {
    if (!std::isfinite(length) || step <= 1) return length;
    return std::max(base + std::round((length - base) / step) * step, 1.0);
}

// The longest length on the same grid that is not longer than `length`. Below the base there is
// none: `length` stays, for the window to refuse.
double allowedLengthWithin(double length, double base, double step) {
    if (!std::isfinite(length) || step <= 1 || length < base) return length;
    return std::max(base + std::floor((length - base) / step) * step, 1.0);
}

}  // namespace

WindowResizeSize windowHelperAllowedSize(const WindowHelperSizeHints& hints,
                                         WindowResizeSize size) {
    return {allowedLength(size.width, hints.base.width, hints.step.width),
            allowedLength(size.height, hints.base.height, hints.step.height)};
}

WindowResizeSize windowHelperAllowedSizeWithin(const WindowHelperSizeHints& hints,
                                               WindowResizeSize size) {
    return {allowedLengthWithin(size.width, hints.base.width, hints.step.width),
            allowedLengthWithin(size.height, hints.base.height, hints.step.height)};
}

bool windowHelperSizeValueFits(WindowResizeSize size) {
    return lengthFits(size.width) && lengthFits(size.height);
}

bool windowHelperPointValueFits(WindowHelperPoint point) {
    return coordinateFits(point.x) && coordinateFits(point.y);
}

}  // namespace vexelo
