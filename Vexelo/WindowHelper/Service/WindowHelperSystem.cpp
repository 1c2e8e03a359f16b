#include "Vexelo/WindowHelper/Service/WindowHelperSystem.h"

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

}  // namespace

bool windowHelperSizeValueFits(WindowResizeSize size) {
    return lengthFits(size.width) && lengthFits(size.height);
}

bool windowHelperPointValueFits(WindowHelperPoint point) {
    return coordinateFits(point.x) && coordinateFits(point.y);
}

}  // namespace vexelo
