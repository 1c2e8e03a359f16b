#pragma once

// Generated zooms, semantic targets and spotlights carry a text identity built from rounded
// values, so that equal keys name the same target across imports.

#include <string>

namespace vexelo {

// round(value × scale), halves away from zero, as a decimal integer. A value that is not finite
// (or too large for an integer) is written as 0, so a key is always built.
std::string generatedTargetKeyNumber(double value, double scale);

// Coordinates enter keys × 20, times × 10.
inline constexpr double generatedTargetKeyCoordinateScale = 20;
inline constexpr double generatedTargetKeyTimeScale = 10;

}  // namespace vexelo
