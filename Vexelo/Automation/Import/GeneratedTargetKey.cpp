#include "Vexelo/Automation/Import/GeneratedTargetKey.h"

#include <cmath>

namespace vexelo {

std::string generatedTargetKeyNumber(double value, double scale) {
    const double scaled = value * scale;
    // llround has no answer outside the range of long long.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 9.0e18) return "0";
    return std::to_string(std::llround(scaled));
}

}  // namespace vexelo
