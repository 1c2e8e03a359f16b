#include "Vexelo/Automation/Planning/SuggestionNumbers.h"

#include <fmt/format.h>

#include <cmath>

namespace vexelo {

std::string roundedSecondsText(double value) {
    // Formatted from the rounded double, so no length overflows an integer type.
    return fmt::format("{:.0f}", std::round(value) + 0.0);
}

}  // namespace vexelo
