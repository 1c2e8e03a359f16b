/*
 * Supplies the display names of the performance modes and settles automatic into a fixed mode from
 * the pressure flag passed in.
 */
#include "Vexelo/Model/PerformanceMode.h"

namespace vexelo {

std::string_view displayName(PerformanceMode mode) {
    switch (mode) {
        case PerformanceMode::automatic:
            return "Automatic";
        case PerformanceMode::highQuality:
            return "High Quality";
        case PerformanceMode::balanced:
            return "Balanced";
        case PerformanceMode::lowPower:
            return "Low Power";
    }
    // Reached only by a value outside the four enumerators, since each case returns.
    return "Automatic";
}

PerformanceMode resolved(PerformanceMode selectedMode, bool isUnderPressure) {
    if (selectedMode != PerformanceMode::automatic) return selectedMode;
    return isUnderPressure ? PerformanceMode::lowPower : PerformanceMode::highQuality;
}

}  // namespace vexelo
