#pragma once

// The performance mode the user picks for the whole application, and which mode is in force.
// The capture engine and the performance policy both resolve it.

#include <string_view>

#include "Vexelo/Foundation/Enum.h"

namespace vexelo {

enum class PerformanceMode { automatic, highQuality, balanced, lowPower };

template <>
struct EnumTraits<PerformanceMode> {
    static constexpr std::string_view name = "PerformanceMode";
    static constexpr EnumCase<PerformanceMode> cases[] = {
        {PerformanceMode::automatic, "automatic"},
        {PerformanceMode::highQuality, "highQuality"},
        {PerformanceMode::balanced, "balanced"},
        {PerformanceMode::lowPower, "lowPower"},
    };
};

// "Automatic", "High Quality", "Balanced", "Low Power".
std::string_view displayName(PerformanceMode mode);

// The mode in force: the three fixed modes are themselves; automatic is lowPower under
// pressure and highQuality otherwise, never balanced.
PerformanceMode resolved(PerformanceMode selectedMode, bool isUnderPressure);

}  // namespace vexelo
