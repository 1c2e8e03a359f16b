#pragma once

// A media time as a rational number of seconds (value / timescale), as capture clocks and movie
// files count time.

#include <cstdint>

namespace vexelo {

struct MediaTime {
    std::int64_t value = 0;
    std::int32_t timescale = 1;

    // Zero for a timescale that is not positive.
    double seconds() const {
        return timescale > 0 ? static_cast<double>(value) / static_cast<double>(timescale) : 0.0;
    }
};

}  // namespace vexelo
